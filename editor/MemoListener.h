#pragma once
// What a view tells one listener of its changes, as they happen (the accessibility
// does so): the text about to change, the text changed, the selection moved. The
// listener reads the rest from the view's public members.
#include "TextChange.h"
#include "TextPositions.h"

class TMemoListener {
public:
    // Before the view replaces [from, to) of its text (store positions).
    virtual void TextChanging(ardelka::TextPos from, ardelka::TextPos to) = 0;
    // After it, as the store told it; the caret and anchor are where the edit left them.
    virtual void TextChanged(const ardelka::TextChange& change) = 0;
    // After the caret or the anchor may have moved.
    virtual void SelectionMoved() = 0;

protected:
    ~TMemoListener() = default;
};
