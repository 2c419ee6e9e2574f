/*
 * Checks both directions of the shortcut code: ToText turns a stored number into the menu's
 * wording, and FromKeyEvent turns a Qt key press into such a number. The two tables share several
 * numbers, so a pressed key and its menu text stay in step.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "ShortCuts.h"

namespace {

// The number holds a key code in the low byte and modifier bits above it: 24659 is 0x6053, that is
// Ctrl 0x4000, Shift 0x2000 and 'S' 0x53.
struct Named {
    TShortCut number;
    const char* text;
};

// The numbers stored with the window's commands and how the menu writes them.
constexpr Named kCommandKeys[] = {
    {16462, "Ctrl+N"}, {16463, "Ctrl+O"}, {16467, "Ctrl+S"}, {24659, "Ctrl+Shift+S"}, {16464, "Ctrl+P"},
    {32883, "Alt+F4"}, {16474, "Ctrl+Z"}, {16472, "Ctrl+X"}, {16451, "Ctrl+C"},       {16470, "Ctrl+V"},
    {46, "Del"},       {16454, "Ctrl+F"}, {114, "F3"},       {16456, "Ctrl+H"},       {16455, "Ctrl+G"},
    {16449, "Ctrl+A"}, {116, "F5"},
};

TEST(ShortCuts, CommandNumbersReadAsTheMenuWritesThem)
{
    for (const Named& key : kCommandKeys)
        EXPECT_EQ(ShortCuts::ToText(key.number).toStdString(), key.text) << key.number;
}

TEST(ShortCuts, ModifiersAreWrittenCtrlAltShift)
{
    using namespace ShortCuts;
    EXPECT_EQ(ToText(scShift | scAlt | scCtrl | 0x2E).toStdString(), "Ctrl+Alt+Shift+Del");
    EXPECT_EQ(ToText(scShift | 0x21).toStdString(), "Shift+PgUp");
    EXPECT_EQ(ToText(scAlt | 0x08).toStdString(), "Alt+BkSp");
    // Function keys run on without a gap: F3 is 114, so F24 is 114 + 21 = 135, or 0x87.
    EXPECT_EQ(ToText(0x87).toStdString(), "F24");
    EXPECT_EQ(ToText(scCtrl | '7').toStdString(), "Ctrl+7");
    EXPECT_TRUE(ToText(None).isEmpty());
}

struct Pressed {
    int key;
    Qt::KeyboardModifiers modifiers;
    TShortCut expected;
};

// Qt reports Shift+Tab as Key_Backtab, which must come back as Tab's 9 with the Shift bit, 0x2009.
// The keypad flag is dropped, and 0 means no command key.
TEST(ShortCuts, KeyPressesGiveTheStoredNumbers)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Pressed cases[] = {
        {Qt::Key_S, ctrl | Qt::ShiftModifier, 24659},
        {Qt::Key_F4, Qt::AltModifier, 32883},
        {Qt::Key_Delete, Qt::NoModifier, 46},
        {Qt::Key_Delete, Qt::KeypadModifier, 46}, // the keypad's Del is the same command
        {Qt::Key_F3, Qt::NoModifier, 114},
        {Qt::Key_A, ctrl, 16449},
        {Qt::Key_5, ctrl, 0x4035},
        {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Backtab, Qt::ShiftModifier, 0x2009},
        {Qt::Key_Insert, Qt::ShiftModifier, 0x202D},
        {Qt::Key_Down, Qt::NoModifier, 40},
        {Qt::Key_Escape, Qt::NoModifier, 27},
        {Qt::Key_Control, ctrl, 0}, // a lone modifier is no command key
        {Qt::Key_Eacute, Qt::NoModifier, 0},
    };
    for (const Pressed& c : cases) {
        // The event carries no text, so the result can come only from the key and its modifiers.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(ShortCuts::FromKeyEvent(event), c.expected) << std::hex << c.key;
    }
}

} // namespace
