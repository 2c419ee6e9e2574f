// The main window as a user meets it: menus, keys, caption and status bar.
#include "FormFixture.h"
#include "Files.h"
#include "SystemFiles.h"

#include <functional>
#include <stdexcept>

namespace {

// Drives the main window with keys, mouse clicks and menu commands and checks what a user would
// see: menu entries, caption, status bar, text and message boxes. Tests start from an empty
// untitled document with word wrap on. Answers to dialogs are queued before the action that asks
// for them, and the history then tells which dialogs came up and in which order. Menu states are
// brought up to date when a menu opens, so a test opens it again before reading them. The status
// bar is refreshed by key and mouse releases, so after moving the caret in code a test presses a
// harmless key such as Shift.
TEST_F(FormTest, StartsUntitledWithEmptyStatusBar)
{
    EXPECT_EQ(caption(), QStringLiteral("Bez názvu - Ardelka"));
    EXPECT_TRUE(status().isEmpty());
    EXPECT_TRUE(memo()->IsEmpty());
    EXPECT_FALSE(memo()->Modified());
    EXPECT_TRUE(memo()->WordWrap());
    EXPECT_EQ(memo()->ScrollBars(), TScrollStyle::ssVertical);
}

TEST_F(FormTest, MenusShowTheirEntriesAcceleratorsAndShortcuts)
{
    EXPECT_EQ(form->menuBar()->actions().size(), 4);
    // Each entry is compared as its caption with the ampersand before its letter, then a tab and
    // the shortcut; "-" stands for a separator. The order counts too.
    EXPECT_EQ(Shown(OpenMenu(form->File1)),
              (QStringList{"&Nový\tCtrl+N", "&Otevřít...\tCtrl+O", "&Uložit\tCtrl+S", "U&ložit jako...\tCtrl+Shift+S",
                           "-", "&Tisk...\tCtrl+P", "-", "U&končit\tAlt+F4"}));
    EXPECT_EQ(Shown(OpenMenu(form->Edit1)),
              (QStringList{"&Zpět\tCtrl+Z", "-", "&Vyjmout\tCtrl+X", "&Kopírovat\tCtrl+C", "V&ložit\tCtrl+V",
                           "&Odstranit\tDel", "-", "&Najít...\tCtrl+F", "N&ajít další\tF3", "Na&hradit...\tCtrl+H",
                           "&Přejít...\tCtrl+G", "-", "V&ybrat vše\tCtrl+A", "Ča&s a datum\tF5"}));
    EXPECT_EQ(Shown(OpenMenu(form->Format1)), (QStringList{"&Zalamování řádků", "&Písmo..."}));
    EXPECT_EQ(Shown(OpenMenu(form->Help1)), (QStringList{"&O programu..."}));
    // This entry is not among those the File menu shows above, so its caption is read from the
    // item itself.
    EXPECT_EQ(form->PrintSetup1->Caption, QStringLiteral("Print Set&up..."));
}

TEST_F(FormTest, StatesShowWhenTheirMenuOpens)
{
    QMenu* file = OpenMenu(form->File1);
    // The tab after the name tells this entry from "Uložit jako", which begins with the same word.
    EXPECT_FALSE(QtEntry(file, "Uložit\t")->isEnabled());
    EXPECT_TRUE(QtEntry(file, "Uložit jako")->isEnabled());
    EXPECT_FALSE(QtEntry(file, "Tisk")->isEnabled());
    QMenu* edit = OpenMenu(form->Edit1);
    // Greyed because word wrap is on; it becomes available at the end of this test, once wrapping
    // is off.
    EXPECT_FALSE(QtEntry(edit, "Přejít")->isEnabled());
    EXPECT_FALSE(QtEntry(edit, "Vyjmout")->isEnabled());
    EXPECT_FALSE(QtEntry(edit, "Vybrat vše")->isEnabled());
    EXPECT_TRUE(QtEntry(edit, "Čas a datum")->isEnabled());
    QMenu* format = OpenMenu(form->Format1);
    EXPECT_TRUE(QtEntry(format, "Zalamování")->isChecked());

    Type("abc");
    memo()->SelectAll();
    // Opened again because the states read before belong to the empty editor. Typing and selecting
    // do not show in a menu until its next opening.
    file = OpenMenu(form->File1);
    EXPECT_TRUE(QtEntry(file, "Tisk")->isEnabled());
    edit = OpenMenu(form->Edit1);
    EXPECT_TRUE(QtEntry(edit, "Vyjmout")->isEnabled());
    EXPECT_TRUE(QtEntry(edit, "Zpět")->isEnabled());

    form->WordWrap->Execute();
    EXPECT_FALSE(OpenMenu(form->Format1)->actions().front()->isChecked());
    EXPECT_TRUE(QtEntry(OpenMenu(form->Edit1), "Přejít")->isEnabled());
}

TEST_F(FormTest, DisabledCommandKeysReachTheEditor)
{
    // Untitled: Ctrl+S saves nothing; word wrap on: Ctrl+G asks nothing.
    Key(Qt::Key_S, Qt::ControlModifier);
    Key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(dialogs->History().empty());
    EXPECT_TRUE(memo()->IsEmpty());

    // Del without a selection deletes the next character through the editor.
    Type("abc");
    // Home puts the caret before the "a", so Del has a character after it to take and leaves "bc".
    // The second Del below removes the selected "b".
    Key(Qt::Key_Home);
    Key(Qt::Key_Delete);
    EXPECT_EQ(text(), u"bc");
    // With a selection, through the Delete command.
    memo()->SetSel(0, 1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(text(), u"c");
}

TEST_F(FormTest, EnabledCommandKeysRunTheirCommands)
{
    // The print entry is greyed on an empty editor, yet Ctrl+P opens the print dialog.
    dialogs->ScriptPrint(false);
    Key(Qt::Key_P, Qt::ControlModifier);
    dialogs->ScriptSaveFile(std::nullopt);
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // Turns wrapping off; with it on, Ctrl+G would ask nothing and the third history entry would
    // be missing.
    form->WordWrap->Execute();
    dialogs->ScriptInputQuery(std::nullopt);
    Key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(dialogs->History().size(), 3u);
    EXPECT_EQ(dialogs->History()[0].kind, "Print");
    EXPECT_EQ(dialogs->History()[1].kind, "SaveFile");
    EXPECT_EQ(dialogs->History()[2].kind, "InputQuery");
    EXPECT_EQ(dialogs->History()[2].caption, "Go to line number");
    EXPECT_EQ(dialogs->History()[2].text, "Specify a line number");
    // The command keys must not leave characters in the editor on their way.
    EXPECT_TRUE(memo()->IsEmpty());
}

TEST_F(FormTest, PrintEntryClickDoesNothingWhileEditorIsEmpty)
{
    // The click is made on the item itself, after the opening that greys it for the empty editor.
    // Once "x" is typed, the menu has to open again before the same click works.
    OpenMenu(form->File1);
    form->Print1->Click();
    EXPECT_TRUE(dialogs->History().empty());
    Type("x");
    OpenMenu(form->File1);
    dialogs->ScriptPrint(true);
    // Two answers are queued because accepting the print dialog is followed by a message box.
    dialogs->ScriptMessageBox(TModalResult::Ok);
    form->Print1->Click();
    ASSERT_EQ(dialogs->History().size(), 2u);
    EXPECT_EQ(dialogs->History()[1].text, "Not implemented");
    EXPECT_EQ(dialogs->History()[1].caption, TApplication::Instance()->Title());
    EXPECT_EQ(dialogs->History()[1].position, TPosition::poScreenCenter);
}

TEST_F(FormTest, TabTypesNothingAndKeepsTheFocus)
{
    Type("a");
    Key(Qt::Key_Tab);
    EXPECT_EQ(text(), u"a");
    EXPECT_TRUE(memo()->hasFocus());
}

TEST_F(FormTest, CaptionMarkerComesWithTheFirstChangeAndStaysAfterUndo)
{
    Type("a");
    EXPECT_EQ(caption(), QStringLiteral("* Bez názvu - Ardelka"));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(memo()->IsEmpty());
    // The text is back to what it was, but the marker follows the fact of a change and not a
    // comparison with the original text.
    EXPECT_EQ(caption(), QStringLiteral("* Bez názvu - Ardelka"));
}

TEST_F(FormTest, StatusShowsLineAndColumnAfterKeyAndMouseReleases)
{
    // Shift moves nothing and types nothing; its release is what fills the status bar, which
    // starts out empty.
    Key(Qt::Key_Shift);
    EXPECT_EQ(status(), QStringLiteral("  Řádek 1, Sloupec 1          |    Neznámé"));

    Type("ab\tc");
    EXPECT_EQ(status(), QStringLiteral("  Řádek 1, Sloupec 4          |    Neznámé")) << "a tab is never typed";
    memo()->SetLinesText(u"first\r\n\t\tx\r\n\U0001F600y\r\n");
    memo()->SetSel(9, 0); // after the two tabs of line 2
    Key(Qt::Key_Control);
    EXPECT_EQ(status(), QStringLiteral("  Řádek 2, Sloupec 3          |    Neznámé"));
    memo()->SetSel(14, 0); // after the surrogate pair on line 3
    Key(Qt::Key_Control);
    EXPECT_EQ(status(), QStringLiteral("  Řádek 3, Sloupec 3          |    Neznámé"));

    // A selection made forwards shows where it begins.
    memo()->SetSel(2, 9);
    Key(Qt::Key_Shift);
    EXPECT_EQ(status(), QStringLiteral("  Řádek 1, Sloupec 3          |    Neznámé"));

    // A mouse click moves the caret and refreshes at the release.
    // Where the first position is drawn, asked with the caret there and the selection put back.
    memo()->SetSel(0, 0);
    const QRect first = memo()->cursorRect();
    // Without this the caret would already be at the first position and the click would prove
    // nothing.
    memo()->SetSel(2, 9);
    QTest::mouseClick(memo()->viewport(), Qt::LeftButton, {}, first.center() + QPoint(1, 0));
    EXPECT_EQ(status(), QStringLiteral("  Řádek 1, Sloupec 1          |    Neznámé"));
}

// Imitates the auto-repeat of a held key: three presses, the second and third marked as repeats,
// with a repeat-marked release after each of the first two. The caret moves three times, to 3,
// while the status bar keeps its old text. The last release is a real one and shows column 4.
TEST_F(FormTest, HeldKeyRefreshesTheStatusOnceAtTheRelease)
{
    memo()->SetLinesText(u"abcdef\r\n");
    memo()->SetSel(0, 0);
    Key(Qt::Key_Shift);
    const QString before = status();
    for (int i = 0; i < 3; ++i) {
        // The last argument marks a repeat; just the first press is a fresh one.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), i > 0);
        QApplication::sendEvent(memo(), &press);
        if (i < 2) {
            QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(memo(), &repeat);
        }
    }
    EXPECT_EQ(memo()->SelStart(), 3);
    EXPECT_EQ(status(), before) << "repeats do not refresh";
    // Auto-repeat is false by default, which makes this the real release.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(memo(), &release);
    EXPECT_EQ(status(), QStringLiteral("  Řádek 1, Sloupec 4          |    Neznámé"));
}

TEST_F(FormTest, StatusCountsPastSixtyFiveThousand)
{
    std::u16string big(70000, u'x');
    memo()->SetLinesText(big + u"\r\n" + big + u"\r\n");
    form->WordWrap->Execute(); // off: document lines
    memo()->SetSel(70002 + 69000, 0);
    Key(Qt::Key_Shift);
    EXPECT_EQ(status(), QStringLiteral("  Řádek 2, Sloupec 69001          |    Neznámé"));
}

TEST_F(FormTest, StatusCountsDisplayedRowsWhileWrapping)
{
    std::u16string line;
    for (int i = 0; i < 60; ++i)
        line += u"slovo ";
    // Each line is 60 times 6, so 360 units long. LineFromChar at 360 gives the zero-based last
    // row of the first line. If that is 2, the first line fills rows 0 to 2, the second line
    // starts at row 3 and its second row is 4, which the status bar, counting from one, shows as
    // 5: hence plus 2 for LineIndex and plus 3 for the text.
    memo()->SetLinesText(line + u"\r\n" + line + u"\r\n");
    // The caret in the second displayed row of the second line.
    const long long rowsOfFirst = memo()->LineFromChar(static_cast<long long>(line.size()));
    ASSERT_GE(rowsOfFirst, 1) << "the line must wrap at this width";
    const long long secondRowStart = memo()->LineIndex(rowsOfFirst + 2);
    // The second line starts at 362. A row start beyond that shows that the second line wraps too
    // and that this is not its first row.
    ASSERT_GT(secondRowStart, static_cast<long long>(line.size()) + 2);
    memo()->SetSel(secondRowStart + 2, 0);
    Key(Qt::Key_Shift);
    EXPECT_EQ(status(), QStringLiteral("  Řádek %1, Sloupec 3          |    Neznámé").arg(rowsOfFirst + 3));
}

TEST_F(FormTest, AltLetterOpensMenuAndLetterRunsEntry)
{
    // Queued first, since the letter pressed in the menu opens the save dialog straight away; the
    // empty answer cancels it.
    dialogs->ScriptSaveFile(std::nullopt);
    QTest::keyClick(memo(), Qt::Key_S, Qt::AltModifier);
    QMenu* file = form->MainMenu1->QtMenu(form->File1);
    // The menu has to be on screen before it can take the letter, so the test waits up to two
    // seconds for it.
    ASSERT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }, 2000));
    // L is the marked letter of "U&ložit jako...", while S had opened the File menu from the
    // editor.
    QTest::keyClick(file, Qt::Key_L);
    ASSERT_EQ(dialogs->History().size(), 1u);
    EXPECT_EQ(dialogs->History()[0].kind, "SaveFile");
}

// A key with Alt that no menu or command takes types nothing; AltGr's keys, which X11
// sends without Alt (its own level shift) and Windows as Ctrl+Alt, type their characters.
TEST_F(FormTest, AltWithALetterOfNoMenuTypesNothingAndAltGrTypes)
{
    // The typed column is the whole editor text after that row, not just what the row adds,
    // because nothing is cleared between rows. The rows that type nothing therefore come first,
    // while the editor is still empty and unmodified.
    const struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        const char16_t* typed;
    } rows[] = {
        {"Alt+O", Qt::Key_O, Qt::AltModifier, "o", u""},
        {"Alt+X", Qt::Key_X, Qt::AltModifier, "x", u""},
        {"Alt+Q", Qt::Key_Q, Qt::AltModifier, "q", u""},
        {"Alt+Shift+Q", Qt::Key_Q, Qt::AltModifier | Qt::ShiftModifier, "Q", u""},
        {"Alt+1", Qt::Key_1, Qt::AltModifier, "1", u""},
        {"Alt+Space", Qt::Key_Space, Qt::AltModifier, " ", u""},
        {"AltGr+Q under X11", Qt::Key_Backslash, Qt::NoModifier, "\\", u"\\"},
        {"AltGr+V under X11, as a group switch", Qt::Key_At, Qt::GroupSwitchModifier, "@", u"\\@"},
        {"AltGr+Q on Windows", Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, "\\", u"\\@\\"},
        {"AltGr+Shift+Q on Windows", Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, "|",
         u"\\@\\|"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Key and text are passed separately because they differ in some rows: on Windows the Q
        // key arrives with a backslash as its text. The plain Alt rows carry a text as well, and
        // the editor has to ignore it.
        QTest::sendKeyEvent(QTest::Click, memo(), row.key, QString::fromLatin1(row.text), row.modifiers);
        EXPECT_EQ(text(), row.typed);
        // A non-empty expected text means that some row so far has typed, and from then on both
        // the modified state and the caption marker stay.
        const bool typed = *row.typed != u'\0';
        EXPECT_EQ(memo()->Modified(), typed);
        EXPECT_EQ(caption(), typed ? QStringLiteral("* Bez názvu - Ardelka") : QStringLiteral("Bez názvu - Ardelka"));
    }
    EXPECT_TRUE(dialogs->History().empty());
}

TEST_F(FormTest, CommandErrorsShowTheErrorBoxAndTheWindowGoesOn)
{
    // Two dialogs follow one key: the open dialog hands over a name in a folder that does not
    // exist, then the error is reported in a message box.
    dialogs->ScriptOpenFile(QStringLiteral("/no/such/folder/x.txt"));
    dialogs->ScriptMessageBox(TModalResult::Ok);
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(dialogs->History().size(), 2u);
    EXPECT_EQ(dialogs->History()[1].kind, "MessageBox");
    // The message holds the expanded name, so the expected text is built with the same function
    // instead of a fixed path. The reason is likewise fetched from the system.
    const QString expanded = ToQString(ardelka::ExpandFileName(u"/no/such/folder/x.txt"));
    EXPECT_EQ(dialogs->History()[1].text,
              "Cannot open file \"" + expanded + "\". " +
                  QString::fromStdString(ardelka::fixtures::SystemReason(ardelka::fixtures::Failure::MissingFolder)) +
                  ".");
    EXPECT_EQ(dialogs->History()[1].caption, TApplication::Instance()->Title());
    EXPECT_EQ(dialogs->History()[1].icon, TMsgIcon::Error);
    EXPECT_TRUE(form->isVisible());
    Type("a");
    // The name that could not be opened still became the document's name, and typing adds the
    // marker to it.
    EXPECT_EQ(caption(), QStringLiteral("* x.txt - Ardelka"));
}

TEST_F(FormTest, EditorNotificationErrorsShowTheErrorBoxAndTheWindowGoesOn)
{
    // Thrown without a full stop; the box below shows "Cannot do that." with one added.
    const auto fail = [] { throw std::runtime_error("Cannot do that"); };
    // Each row pairs a handler that throws with the input that sets it off: typing for a change,
    // an arrow key for a key release, a click for a mouse release.
    const struct Row {
        const char* name;
        std::function<void()> arm;
        std::function<void()> act;
    } rows[] = {
        {"OnChange", [&] { memo()->OnChange = fail; }, [&] { Type("a"); }},
        {"OnKeyUp", [&] { memo()->OnKeyUp = [&](int, Qt::KeyboardModifiers) { fail(); }; }, [&] { Key(Qt::Key_Left); }},
        {"OnMouseUp", [&] { memo()->OnMouseUp = [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { fail(); }; },
         [&] { QTest::mouseClick(memo()->viewport(), Qt::LeftButton, {}, QPoint(5, 5)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The box of the row before would otherwise still be counted, and the check for exactly
        // one entry would fail from the second row on.
        dialogs->ClearHistory();
        row.arm();
        dialogs->ScriptMessageBox(TModalResult::Ok);
        row.act();
        ASSERT_EQ(dialogs->History().size(), 1u);
        EXPECT_EQ(dialogs->History()[0].text, "Cannot do that.");
        EXPECT_EQ(dialogs->History()[0].icon, TMsgIcon::Error);
        EXPECT_TRUE(form->isVisible());
        // The window's own handlers back: typing reaches the editor, the caption and the status bar.
        memo()->OnChange = [this] { form->Memo1Change(); };
        memo()->OnKeyUp = [this](int, Qt::KeyboardModifiers) { form->Memo1KeyUp(); };
        memo()->OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { form->Memo1MouseUp(); };
        memo()->SetLinesText(u"");
        // Typing or a failed handler may have left the document modified. Clearing the state and
        // calling Memo1Change takes the marker off, so the marker seen after "xy" comes from this
        // typing.
        memo()->SetModified(false);
        form->Memo1Change();
        Type("xy");
        EXPECT_EQ(text(), u"xy");
        EXPECT_EQ(caption(), QStringLiteral("* Bez názvu - Ardelka"));
        // Two characters typed put the caret in column 3; the text is refreshed just if the
        // restored key handler runs.
        EXPECT_EQ(status(), QStringLiteral("  Řádek 1, Sloupec 3          |    Neznámé"));
    }
}

} // namespace
