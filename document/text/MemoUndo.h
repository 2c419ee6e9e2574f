#pragma once
// The editor's undo history: the edits of its text, oldest first, each kept as what it
// removed and what it put in its place, so that undoing one puts the removed text back.
// Grouped as the editor has always grouped them: consecutive typing (blanks included)
// is one step, and so are consecutive Backspaces and Deletes next to each other, as
// long as none of them takes a line break; typing right after a paste, a replaced selection or
// typing over a selection joins that step (unless it put in a line break). Every other
// edit (a line break, a Ctrl+Backspace, a cut) is a step of its own. Typing joins only
// the step that put text in last: after an undo of that step, typing starts a new one
// (after an undo of a removal, or a redo of that step, it joins again).
// The steps undone wait to be redone, newest undone first, until a new edit drops them.
// No depth limit, but a memory budget: the text the steps hold stays within it, the
// oldest steps dropped first (the newest always stays). Qt-free.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "TextChange.h"
#include "TextPositions.h"

namespace ardelka {

class TMemoUndo {
public:
    // What an edit was, for joining it to the step before.
    enum class Kind {
        Whole,   // a step of its own, nothing joins it
        Typing,  // text typed at the caret; without a selection it joins typing that ends where it begins
        Paste,   // a paste or a replaced selection: a step of its own that typing right after it joins
        Removal, // a Backspace or a Delete of one character; joins removals next to it
    };
    // One edit: [pos, pos + removed.size()) held removed, and now holds inserted.
    struct Step {
        TextPos pos = 0;
        std::u16string removed;
        std::u16string inserted;
        // What may join this step: Typing, Removal, or Whole for nothing.
        Kind joins = Kind::Whole;
        // Its place in the order the steps were recorded, from 1.
        unsigned long long serial = 0;
        // Where the caret goes after undoing and after redoing the step, where that is
        // not after the text put in (-1): an edit made of two, such as a moved selection.
        TextPos undoneCaret = -1;
        TextPos redoneCaret = -1;
    };

    // Records an edit, and drops the steps waiting to be redone. A kind that does not fit
    // the edit (typing that replaced a selection, a Backspace that took a line break)
    // makes it a step of its own. An edit that changes nothing is not recorded.
    // removed and inserted are the texts of change.
    void Record(const TextChange& change, std::u16string_view removed, std::u16string_view inserted,
                Kind kind);
    // Gives the step recorded last its own caret positions (see Step).
    void SetCarets(TextPos undone, TextPos redone);
    bool CanUndo() const { return !steps_.empty(); }
    bool CanRedo() const { return !undone_.empty(); }
    // Takes the newest step off the history to be undone; it waits to be redone. An
    // empty step when there is none. Valid until the history changes again.
    const Step& Take();
    // Takes the step undone last back onto the history, to be done again; an empty step
    // when there is none. Valid until the history changes again.
    const Step& TakeUndone();
    void Clear()
    {
        steps_.clear();
        undone_.clear();
        held_ = 0;
    }
    std::size_t Depth() const { return steps_.size(); }

    // The most bytes of text the history holds: recording past it drops the oldest steps
    // until it fits again or only the newest is left. Unlimited until set.
    void SetBudget(std::size_t bytes) { budget_ = bytes; }
    // The bytes of text the steps hold, undone ones included.
    std::size_t Held() const { return held_; }

    // Empty when the invariant holds (no step is empty; a step typing joins holds no line
    // break; a step removals join inserted nothing and took no line break), otherwise the
    // first broken step.
    std::string Check() const;

private:
    // Drops the oldest steps while the history is over its budget.
    void KeepWithinBudget();
    static std::size_t Bytes(const Step& step)
    {
        return (step.removed.size() + step.inserted.size()) * sizeof(char16_t);
    }

    std::deque<Step> steps_;
    std::vector<Step> undone_;
    // Invariant: held_ is the sum of Bytes over steps_ and undone_.
    std::size_t held_ = 0;
    std::size_t budget_ = static_cast<std::size_t>(-1);
    // The serial of the step that put text in last (undone or not): typing joins only
    // that step, as it continues that text; after an undo, the text the step under it
    // put in is no longer the newest, even once the undone step is gone.
    unsigned long long serials_ = 0;
    unsigned long long lastPut_ = 0;
};

} // namespace ardelka
