/*
 * Translates key presses into shortcut numbers and those numbers into readable text. FromKeyEvent
 * maps Qt's key through VirtualKey and adds the modifier bits; ToText splits such a number again
 * and names its low byte through KeyName. The two tables mirror each other: a key added to
 * VirtualKey also needs a name in KeyName, or its shortcut shows as empty text.
 */
#include "ShortCuts.h"

#include <QKeyEvent>

namespace ShortCuts {

namespace {

// Letters, digits and function keys are runs in both numberings, so an offset carries them over;
// the rest go one by one. Returns 0 for any other key, including Ctrl or Shift pressed alone.
int VirtualKey(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return vkF1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return vkBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vkTab; // Qt reports Shift+Tab as its own key
    case Qt::Key_Return:
    case Qt::Key_Enter: return vkReturn;
    case Qt::Key_Escape: return vkEscape;
    case Qt::Key_Space: return vkSpace;
    case Qt::Key_PageUp: return vkPrior;
    case Qt::Key_PageDown: return vkNext;
    case Qt::Key_End: return vkEnd;
    case Qt::Key_Home: return vkHome;
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Up: return vkUp;
    case Qt::Key_Right: return vkRight;
    case Qt::Key_Down: return vkDown;
    case Qt::Key_Insert: return vkInsert;
    case Qt::Key_Delete: return vkDelete;
    default: return 0;
    }
}

QString KeyName(int vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return QString(QChar(vk));
    // Counting starts at 1: 0x72 - 0x70 + 1 gives "F3".
    if (vk >= vkF1 && vk <= vkF24)
        return QStringLiteral("F%1").arg(vk - vkF1 + 1);
    switch (vk) {
    case vkBack: return QStringLiteral("BkSp");
    case vkTab: return QStringLiteral("Tab");
    case vkReturn: return QStringLiteral("Enter");
    case vkEscape: return QStringLiteral("Esc");
    case vkSpace: return QStringLiteral("Space");
    case vkPrior: return QStringLiteral("PgUp");
    case vkNext: return QStringLiteral("PgDn");
    case vkEnd: return QStringLiteral("End");
    case vkHome: return QStringLiteral("Home");
    case vkLeft: return QStringLiteral("Left");
    case vkUp: return QStringLiteral("Up");
    case vkRight: return QStringLiteral("Right");
    case vkDown: return QStringLiteral("Down");
    case vkInsert: return QStringLiteral("Ins");
    case vkDelete: return QStringLiteral("Del");
    default: return {};
    }
}

} // namespace

TShortCut FromKeyEvent(const QKeyEvent& event)
{
    const int vk = VirtualKey(event.key());
    if (vk == 0)
        return None;
    // The keypad flag only says where the key sits; a command does not care.
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Ctrl+Shift+S becomes 0x53 | 0x4000 | 0x2000 = 0x6053. Other modifiers, such as Meta, are
    // dropped.
    TShortCut result = vk;
    if (mods & Qt::ControlModifier)
        result |= scCtrl;
    if (mods & Qt::ShiftModifier)
        result |= scShift;
    if (mods & Qt::AltModifier)
        result |= scAlt;
    return result;
}

QString ToText(TShortCut shortCut)
{
    // The modifiers lie above the low byte: 0x6053 & 0xFF is 0x53, "S". Without a key name the
    // result is empty, even if modifier bits are set.
    const QString key = KeyName(shortCut & 0xFF);
    if (key.isEmpty())
        return {};
    QString text;
    if (shortCut & scCtrl)
        text += QStringLiteral("Ctrl+");
    if (shortCut & scAlt)
        text += QStringLiteral("Alt+");
    if (shortCut & scShift)
        text += QStringLiteral("Shift+");
    return text + key;
}

} // namespace ShortCuts
