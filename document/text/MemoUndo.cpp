/*
 * Keeps two stacks of edits, done and undone, and moves steps between them as they are undone and
 * redone. Recording drops the undone steps, then either extends the newest step or pushes a new
 * one, and last trims the oldest steps to the byte budget. held_ is a running count, so a path
 * that alters a step's text must adjust it too.
 */
#include "MemoUndo.h"
#include "HugePages.h"

#include "Checks.h"

#include <utility>

namespace ardelka {

namespace {

bool HoldsBreak(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

using Kind = TMemoUndo::Kind;

// What may join a step of this kind and contents.
Kind JoinedBy(std::u16string_view removed, std::u16string_view inserted, Kind kind)
{
    // The removed text does not matter for Typing and Paste: a paste over a selection can still be
    // continued by typing, as long as what it put in holds no break. Paste itself is never
    // returned.
    switch (kind) {
    case Kind::Typing:
    case Kind::Paste: return !HoldsBreak(inserted) ? Kind::Typing : Kind::Whole;
    case Kind::Removal: return inserted.empty() && !HoldsBreak(removed) ? kind : Kind::Whole;
    case Kind::Whole: break;
    }
    return Kind::Whole;
}

TextPos Size(const std::u16string& text) { return static_cast<TextPos>(text.size()); }

} // namespace

void TMemoUndo::Record(const TextChange& change, std::u16string_view removed, std::u16string_view inserted,
                       Kind kind)
{
    ARDELKA_EXPECTS(static_cast<TextPos>(removed.size()) == change.removed &&
                    static_cast<TextPos>(inserted.size()) == change.inserted);
    const TextPos pos = change.pos;
    if (removed.empty() && inserted.empty())
        return;
    // Undone steps count towards held_, so their bytes go before the steps do.
    for (const Step& step : undone_)
        held_ -= Bytes(step);
    undone_.clear();
    const Kind joins = JoinedBy(removed, inserted, kind);
    // A paste also gets joins Typing, hence the separate test of kind: without it a paste would
    // merge into the typing before it.
    if (!steps_.empty() && kind != Kind::Paste && joins != Kind::Whole && steps_.back().joins == joins) {
        Step& last = steps_.back();
        // With typed steps 4 and 5 and step 5 undone, lastPut_ stays 5, so typing at the end of
        // step 4 fails the serial test and becomes step 6.
        if (joins == Kind::Typing && removed.empty() && last.serial == lastPut_ &&
            last.pos + Size(last.inserted) == pos) {
            last.inserted += inserted;
            held_ += inserted.size() * sizeof(char16_t);
            KeepWithinBudget();
            return;
        }
        // Backspaces move left: after a step at 8, removing the unit at 7 gives 7 + 1 == 8, so
        // that unit goes in front and the step starts at 7.
        if (joins == Kind::Removal && pos + static_cast<TextPos>(removed.size()) == last.pos) {
            last.removed.insert(0, removed); // a Backspace
            last.pos = pos;
            held_ += removed.size() * sizeof(char16_t);
            KeepWithinBudget();
            return;
        }
        if (joins == Kind::Removal && last.pos == pos) {
            last.removed += removed; // a Delete
            held_ += removed.size() * sizeof(char16_t);
            KeepWithinBudget();
            return;
        }
    }
    steps_.push_back({pos, CopiedOntoHugePages(removed), CopiedOntoHugePages(inserted), joins, ++serials_});
    held_ += Bytes(steps_.back());
    // A pure removal leaves lastPut_ alone, so once it is undone, typing can join the step under
    // it again.
    if (!inserted.empty())
        lastPut_ = serials_;
    KeepWithinBudget();
}

void TMemoUndo::KeepWithinBudget()
{
    // undone_ is already empty here, as Record clears it first, so dropping from steps_ is enough.
    while (held_ > budget_ && steps_.size() > 1) {
        held_ -= Bytes(steps_.front());
        steps_.pop_front();
    }
}

void TMemoUndo::SetCarets(TextPos undone, TextPos redone)
{
    if (steps_.empty())
        return;
    steps_.back().undoneCaret = undone;
    steps_.back().redoneCaret = redone;
    steps_.back().joins = Kind::Whole; // the carets hold for this edit alone
}

const TMemoUndo::Step& TMemoUndo::Take()
{
    static const Step kNone;
    if (steps_.empty())
        return kNone;
    // The step only changes lists, so held_ stays as it is.
    undone_.push_back(std::move(steps_.back()));
    steps_.pop_back();
    return undone_.back();
}

const TMemoUndo::Step& TMemoUndo::TakeUndone()
{
    static const Step kNone;
    if (undone_.empty())
        return kNone;
    steps_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    return steps_.back();
}

std::string TMemoUndo::Check() const
{
    std::size_t held = 0;
    for (const Step& step : steps_)
        held += Bytes(step);
    for (const Step& step : undone_)
        held += Bytes(step);
    if (held != held_)
        return "the bytes held are not the steps' bytes";
    for (std::size_t i = 0; i < steps_.size() + undone_.size(); ++i) {
        const bool done = i < steps_.size();
        const Step& step = done ? steps_[i] : undone_[i - steps_.size()];
        const std::string name =
            done ? "step " + std::to_string(i) : "undone step " + std::to_string(i - steps_.size());
        if (step.pos < 0)
            return name + " starts before the text";
        if (step.removed.empty() && step.inserted.empty())
            return name + " changes nothing";
        if (step.joins == Kind::Paste)
            return name + " is joined as a paste";
        // JoinedBy must give a step's own joins back: a Typing step that holds an inserted break
        // comes out as Whole and is reported.
        if (step.joins != Kind::Whole && JoinedBy(step.removed, step.inserted, step.joins) != step.joins)
            return name + " is joined as what it is not";
        if (step.serial == 0 || step.serial > serials_ || (!step.inserted.empty() && step.serial > lastPut_))
            return name + " has a serial it was not given";
    }
    return {};
}

} // namespace ardelka
