#pragma once
// A range of the editor's text as it stood when the snapshot was taken: the runs of
// its pieces at that moment, and a share in the buffers they lie in. Edits made later
// change only the store's piece list, and a buffer a snapshot shares is copied before
// the store changes it, so a snapshot never changes and may be read on another thread
// while the store is edited. Take and drop it on the thread that edits the store.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TextPositions.h"

namespace ardelka {

class TextSnapshot {
public:
    TextSnapshot() = default;

    TextPos Length() const { return length_; }

    // Calls f(std::u16string_view) for each run of the text, in order.
    template <class F>
    void ForEachPiece(F&& f) const
    {
        for (const std::u16string_view run : runs_)
            f(run);
    }

    std::u16string Text() const
    {
        std::u16string text;
        text.reserve(static_cast<std::size_t>(length_));
        for (const std::u16string_view run : runs_)
            text += run;
        return text;
    }

private:
    friend class TextPieces;
    using Buffer = std::shared_ptr<const std::u16string>;

    TextSnapshot(std::vector<std::u16string_view> runs, Buffer loaded, Buffer added, TextPos length)
        : runs_(std::move(runs)), loaded_(std::move(loaded)), added_(std::move(added)), length_(length)
    {}

    std::vector<std::u16string_view> runs_;
    // Invariant: every run lies inside one of these two buffers.
    Buffer loaded_;
    Buffer added_;
    TextPos length_ = 0;
};

} // namespace ardelka
