#pragma once
// A gap buffer: one sequence in one array with a hole (the gap) where the last edit
// was, so that a run of edits in one place costs O(1) amortised each and an edit
// elsewhere costs one move of the gap. The two runs either side of the gap are
// contiguous, so readers walk the sequence in at most two pieces without a copy.
//
// Container is a std::vector (of starts, of pieces) or a std::basic_string.
#include <algorithm>
#include <cstddef>
#include <string>

#include "Checks.h"

namespace ardelka {

template <class Container>
class GapBuffer {
public:
    using Value = typename Container::value_type;

    // The smallest gap made when the buffer grows, and the share of the length added on
    // top, so that a long run of inserts copies the sequence only a few times.
    static constexpr std::size_t kMinGap = 64;
    static constexpr std::size_t kGrowthDivisor = 8;

    std::size_t Length() const { return body_.size() - gapLength_; }

    // Element i; i must be below Length().
    Value At(std::size_t i) const
    {
        ARDELKA_EXPECTS(i < Length());
        return i < gapStart_ ? body_[i] : body_[i + gapLength_];
    }
    Value& At(std::size_t i)
    {
        ARDELKA_EXPECTS(i < Length());
        return i < gapStart_ ? body_[i] : body_[i + gapLength_];
    }

    // Calls f(const Value* run, std::size_t count) for the elements [from, to) in at
    // most two contiguous runs, in order; both ends are clamped to Length().
    template <class F>
    void ForEachRun(std::size_t from, std::size_t to, F&& f) const
    {
        to = std::min(to, Length());
        if (from >= to)
            return;
        if (from < gapStart_) {
            const std::size_t end = std::min(to, gapStart_);
            f(body_.data() + from, end - from);
            from = end;
        }
        if (from < to)
            f(body_.data() + from + gapLength_, to - from);
    }

    // Inserts count elements before element at (at is clamped to Length()).
    void Insert(std::size_t at, const Value* values, std::size_t count)
    {
        if (count == 0)
            return;
        Open(std::min(at, Length()), count);
        std::copy(values, values + count, body_.begin() + static_cast<std::ptrdiff_t>(gapStart_));
        gapStart_ += count;
        gapLength_ -= count;
    }

    // Removes count elements from at on; what lies past the end is ignored.
    void Erase(std::size_t at, std::size_t count)
    {
        at = std::min(at, Length());
        count = std::min(count, Length() - at);
        if (count == 0)
            return;
        MoveGap(at);
        gapLength_ += count;
    }

    // Adds delta to the elements [from, to) (both clamped), wrapping as the unsigned
    // Value does.
    void AddToRange(std::size_t from, std::size_t to, Value delta)
    {
        to = std::min(to, Length());
        for (; from < to && from < gapStart_; ++from)
            body_[from] = static_cast<Value>(body_[from] + delta);
        Value* p = body_.data() + gapLength_;
        for (; from < to; ++from)
            p[from] = static_cast<Value>(p[from] + delta);
    }

    // Takes the sequence over without copying it; its spare capacity, up to a growth
    // step, becomes the gap at the end. The argument is left empty.
    void TakeOver(Container&& values)
    {
        body_ = std::move(values);
        values = Container();
        gapStart_ = body_.size();
        const std::size_t spare = std::min(body_.capacity() - body_.size(), GrowthStep(body_.size()));
        body_.resize(body_.size() + spare); // within the capacity: no reallocation
        gapLength_ = spare;
    }

    void Clear()
    {
        body_ = Container();
        gapStart_ = 0;
        gapLength_ = 0;
    }

    // Empty when the invariant holds, otherwise what is broken.
    std::string Check() const
    {
        if (gapStart_ > body_.size() || gapLength_ > body_.size() - gapStart_)
            return "gap outside the body";
        return {};
    }

private:
    static std::size_t GrowthStep(std::size_t length) { return std::max(kMinGap, length / kGrowthDivisor); }

    void MoveGap(std::size_t at)
    {
        if (gapLength_ == 0) {
            gapStart_ = at;
            return;
        }
        Value* const data = body_.data();
        if (at < gapStart_)
            std::copy_backward(data + at, data + gapStart_, data + gapStart_ + gapLength_);
        else if (at > gapStart_)
            std::copy(data + gapStart_ + gapLength_, data + at + gapLength_, data + gapStart_);
        gapStart_ = at;
    }

    // Moves the gap to at and makes it hold at least count elements.
    void Open(std::size_t at, std::size_t count)
    {
        if (gapLength_ >= count) {
            MoveGap(at);
            return;
        }
        // One copy into a body of the exact new size, the gap placed at once.
        const std::size_t length = Length();
        const std::size_t gap = count + GrowthStep(length);
        Container grown;
        grown.reserve(length + gap);
        const auto begin = body_.begin();
        if (at <= gapStart_) {
            grown.insert(grown.end(), begin, begin + static_cast<std::ptrdiff_t>(at));
            grown.insert(grown.end(), gap, Value{});
            grown.insert(grown.end(), begin + static_cast<std::ptrdiff_t>(at),
                         begin + static_cast<std::ptrdiff_t>(gapStart_));
            grown.insert(grown.end(), begin + static_cast<std::ptrdiff_t>(gapStart_ + gapLength_), body_.end());
        } else {
            grown.insert(grown.end(), begin, begin + static_cast<std::ptrdiff_t>(gapStart_));
            grown.insert(grown.end(), begin + static_cast<std::ptrdiff_t>(gapStart_ + gapLength_),
                         begin + static_cast<std::ptrdiff_t>(at + gapLength_));
            grown.insert(grown.end(), gap, Value{});
            grown.insert(grown.end(), begin + static_cast<std::ptrdiff_t>(at + gapLength_), body_.end());
        }
        body_ = std::move(grown);
        gapStart_ = at;
        gapLength_ = gap;
    }

    // Invariant: the sequence is body_[0, gapStart_) followed by
    // body_[gapStart_ + gapLength_, body_.size()); gapStart_ + gapLength_ <= body_.size().
    Container body_;
    std::size_t gapStart_ = 0;
    std::size_t gapLength_ = 0;
};

} // namespace ardelka
