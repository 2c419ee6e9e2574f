#pragma once
// The small values of the editor control's face, apart so that its parts can share
// them without seeing the control itself.

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

struct TCaretPos {
    long long X; // column from 0, in code units from the start of the (displayed) line
    long long Y; // line from 0: displayed row with word wrap on, document line with it off
};
