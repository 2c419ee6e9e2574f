#pragma once
// Shortcut keys as numbers: a virtual-key code plus 0x4000 for Ctrl, 0x2000 for
// Shift and 0x8000 for Alt, the form in which shortcuts are stored with menus and actions.
#include <QString>

class QKeyEvent;

using TShortCut = int;

namespace ShortCuts {
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut None = 0;

// The shortcut number of a key press; 0 when the key has no virtual-key code.
TShortCut FromKeyEvent(const QKeyEvent& event);
// "Ctrl+Shift+S", "Del", "F3", "Alt+F4": modifiers as Ctrl+, Alt+, Shift+.
QString ToText(TShortCut shortCut);
} // namespace ShortCuts
