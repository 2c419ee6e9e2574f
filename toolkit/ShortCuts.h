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

// Virtual-key codes of the keys that are not letters or digits; letters and
// digits are their own upper-case characters (scCtrl | 'O').
inline constexpr int vkBack = 0x08;
inline constexpr int vkTab = 0x09;
inline constexpr int vkReturn = 0x0D;
inline constexpr int vkEscape = 0x1B;
inline constexpr int vkSpace = 0x20;
inline constexpr int vkPrior = 0x21;
inline constexpr int vkNext = 0x22;
inline constexpr int vkEnd = 0x23;
inline constexpr int vkHome = 0x24;
inline constexpr int vkLeft = 0x25;
inline constexpr int vkUp = 0x26;
inline constexpr int vkRight = 0x27;
inline constexpr int vkDown = 0x28;
inline constexpr int vkInsert = 0x2D;
inline constexpr int vkDelete = 0x2E;
inline constexpr int vkF1 = 0x70;
inline constexpr int vkF3 = vkF1 + 2;
inline constexpr int vkF4 = vkF1 + 3;
inline constexpr int vkF5 = vkF1 + 4;
inline constexpr int vkF24 = 0x87;

// The shortcut number of a key press; 0 when the key has no virtual-key code.
TShortCut FromKeyEvent(const QKeyEvent& event);
// "Ctrl+Shift+S", "Del", "F3", "Alt+F4": modifiers as Ctrl+, Alt+, Shift+.
QString ToText(TShortCut shortCut);
} // namespace ShortCuts
