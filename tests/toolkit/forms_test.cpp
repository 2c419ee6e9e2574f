/*
 * Checks how a form routes keys to its commands, shows errors and decides about closing. A key
 * sent to the editor is offered first to the menu entries and actions given to the form; an
 * enabled command runs and uses the key up, otherwise the editor receives it. Errors thrown by
 * handlers end in a message box, which the scripted dialogs answer and record. The fixture wires
 * the commands in SetUp, and tests steer them through runAllowed, the editor's text and its
 * selection. An answer must be scripted before the step that raises its box, and TearDown fails
 * when one is left over.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

#include "Actions.h"
#include "Application.h"
#include "Forms.h"
#include "Menus.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"

namespace {

// Records the keys that reach it, after the commands have had their turn (the
// modifier keys' own presses left out).
class KeyLog : public QPlainTextEdit {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        // QTest presses the modifier keys themselves too. Without this, Ctrl+R would log Control
        // and then R, and EditorGot, which wants exactly one key, would fail.
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
            keys.push_back(key);
        // The key still does its normal work, so tests can check the text as well as the log.
        QPlainTextEdit::keyPressEvent(event);
    }
};

// A window with an editor, a menu and an action list, answering its questions from a script.
class Window : public testing::Test {
protected:
    void SetUp() override
    {
        dialogs = &TScriptedDialogs::Install();

        form.setCentralWidget(editor);
        form.SetCommandSources(&menu, &actions);
        TMenuItem* file = menu.Add(std::make_unique<TMenuItem>("file", "&File"));

        run = actions.Add(std::make_unique<TAction>("run"));
        // Stands for a command that decides about itself at each update. The counter shows how
        // often it was asked.
        run->OnUpdate = [this] {
            ++runUpdates;
            run->SetEnabled(runAllowed);
        };
        run->OnExecute = [this] { ++runs; };
        TMenuItem* runItem = file->Add(std::make_unique<TMenuItem>("runItem", "Run"));
        // The shortcut sits on the entry alone; the action has none. Ctrl+R is therefore found
        // through the menu, unlike the keys of erase, print and loose, which belong to the
        // actions.
        runItem->ShortCut = ShortCuts::scCtrl | 'R';
        runItem->SetAction(run);

        // A delete command with the key as its own, the way the edit actions carry theirs.
        erase = actions.Add(std::make_unique<TAction>("erase"));
        erase->ShortCut = 0x2E;
        erase->OnUpdate = [this] { erase->SetEnabled(editor->textCursor().hasSelection()); };
        erase->OnExecute = [this] { editor->textCursor().removeSelectedText(); };
        file->Add(std::make_unique<TMenuItem>("eraseItem", "Erase"))->SetAction(erase);

        // The print case: the update greys the entry, never the action, which owns the key too.
        print = actions.Add(std::make_unique<TAction>("print"));
        print->ShortCut = ShortCuts::scCtrl | 'P';
        printItem = file->Add(std::make_unique<TMenuItem>("printItem", "Print"));
        // Only the entry's Enabled changes. The action stays enabled, which lets Ctrl+P work on an
        // empty text although the entry is grey.
        print->OnUpdate = [this] { printItem->Enabled = !editor->toPlainText().isEmpty(); };
        print->OnExecute = [this] { ++prints; };
        printItem->SetAction(print);

        TMenuItem* fail = file->Add(std::make_unique<TMenuItem>("fail", "Fail"));
        fail->ShortCut = 116; // F5
        fail->OnClick = [] { throw std::runtime_error("Cannot do that"); };

        // Has no menu entry, so its key can be found through the action list only.
        TAction* loose = actions.Add(std::make_unique<TAction>("loose"));
        loose->ShortCut = ShortCuts::scCtrl | 'K';
        loose->OnExecute = [this] { ++looseRuns; };

        menu.Attach(form.menuBar());
        form.show();
        editor->setFocus();
    }

    void TearDown() override
    {
        EXPECT_TRUE(dialogs->AllUsed());
        // A test's query may refuse, throw or refer to locals that are gone by now. Without it the
        // close below goes through.
        form.OnCloseQuery = nullptr;
        form.close();
        TApplication::Instance()->SetDialogs(nullptr);
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The log then covers this press alone, whatever was typed before.
        editor->keys.clear();
        QTest::keyClick(editor, key, modifiers);
    }
    // Exactly one entry: a key that arrived twice would fail as much as one that never came.
    bool EditorGot(Qt::Key key) const { return editor->keys == std::vector<int>{key}; }

    TScriptedDialogs* dialogs = nullptr;
    TForm form;
    KeyLog* editor = new KeyLog;
    TMainMenu menu;
    TActionList actions;
    // The lists own the actions and entries; these are plain pointers into them, set in SetUp.
    TAction* run = nullptr;
    TAction* erase = nullptr;
    TAction* print = nullptr;
    TMenuItem* printItem = nullptr;
    bool runAllowed = true;
    int runs = 0, runUpdates = 0, prints = 0, looseRuns = 0;
};

TEST_F(Window, AnEnabledCommandTakesItsKey)
{
    Press(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(editor->keys.empty());

    Press(Qt::Key_K, Qt::ControlModifier); // found in the action list only
    EXPECT_EQ(looseRuns, 1);
    EXPECT_TRUE(editor->keys.empty());
}

TEST_F(Window, ADisabledCommandLeavesItsKeyToTheEditor)
{
    // The update sets the action from this flag when the key is offered, so nothing has to be
    // refreshed here.
    runAllowed = false;
    Press(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(EditorGot(Qt::Key_R));
    // Offered to the commands once, although the key travels on up from the editor.
    EXPECT_EQ(runUpdates, 1);

    // Del with nothing selected deletes the next character as the editor does it.
    editor->setPlainText("ab");
    // With the caret before "a" and nothing selected, the update disables erase, the key goes on
    // to the editor, and "ab" becomes "b".
    editor->moveCursor(QTextCursor::Start);
    Press(Qt::Key_Delete);
    EXPECT_EQ(editor->toPlainText(), "b");

    // With a selection the command deletes it and the editor never sees the key.
    editor->selectAll();
    Press(Qt::Key_Delete);
    EXPECT_TRUE(editor->keys.empty());
    EXPECT_EQ(editor->toPlainText(), "");
}

// On the empty text the update greys the entry, so the menu does not take the key; the action list
// then finds the same action, still enabled, and runs it. With text the entry takes the key first,
// and the count goes from 1 to 2, not to 3, although both know the key.
TEST_F(Window, AGreyedEntryPassesItsKeyToTheActionThatOwnsItToo)
{
    editor->clear();
    Press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(printItem->Enabled);
    EXPECT_EQ(prints, 1);
    EXPECT_TRUE(editor->keys.empty());

    editor->setPlainText("text");
    Press(Qt::Key_P, Qt::ControlModifier); // through the entry, run once
    EXPECT_TRUE(printItem->Enabled);
    EXPECT_EQ(prints, 2);
}

TEST_F(Window, KeysOfNoCommandReachTheEditor)
{
    Press(Qt::Key_A);
    EXPECT_EQ(editor->toPlainText(), "a");
    // Modifiers must match exactly: with Shift added, the key is no longer that of Ctrl+R and goes
    // to the editor.
    Press(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(EditorGot(Qt::Key_R));
    EXPECT_EQ(runs, 0);
}

TEST_F(Window, AFailedCommandShowsTheErrorBoxUsesItsKeyAndTheWindowGoesOn)
{
    dialogs->ScriptMessageBox(TModalResult::Ok);
    Press(Qt::Key_F5);
    EXPECT_TRUE(editor->keys.empty());
    ASSERT_EQ(dialogs->History().size(), 1u);
    const TScriptedDialogs::Asked& box = dialogs->History()[0];
    EXPECT_EQ(box.kind, "MessageBox");
    EXPECT_EQ(box.caption, TApplication::Instance()->Title());
    // The handler threw the message without a full stop; the box adds it.
    EXPECT_EQ(box.text, "Cannot do that.");
    EXPECT_EQ(box.icon, TMsgIcon::Error);
    EXPECT_EQ(box.buttons, TMsgButtons::Ok);

    Press(Qt::Key_X);
    EXPECT_EQ(editor->toPlainText(), "x");

    // Chosen from the drop-down menu, the same error gets the same box.
    dialogs->ScriptMessageBox(TModalResult::Ok);
    // The failing entry was added to the menu last, hence back(). TearDown checks that its
    // scripted answer was used.
    menu.QtMenu(menu.Items()[0].get())->actions().back()->trigger();
    EXPECT_EQ(dialogs->History().size(), 2u);
}

TEST_F(Window, TheMenuShowsTheShortcutsAtTheRightEdge)
{
    QMenu* qmenu = menu.QtMenu(menu.Items()[0].get());
    // Showing a menu emits aboutToShow, so what is brought up to date at that moment is in place
    // when the texts are read.
    qmenu->popup(QPoint(0, 0));
    qmenu->hide();
    // Qt shows what follows the tab in the shortcut column. The entry was created as "Run",
    // without an ampersand, and the shown text has one. Index 2 is Print, after Run and Erase, and
    // its shortcut comes from the action.
    EXPECT_EQ(qmenu->actions()[0]->text(), "&Run\tCtrl+R");
    EXPECT_EQ(qmenu->actions()[2]->text(), "&Print\tCtrl+P");
}

TEST_F(Window, ExitAsksTheCloseQuery)
{
    int asked = 0;
    bool allow = false;
    form.OnCloseQuery = [&](bool& canClose) {
        ++asked;
        canClose = allow;
    };
    // The action closes the form through the same query as any close. While canClose comes back
    // false the window stays, and each Execute asks once, so the second brings the count to 2.
    TFileExit exit("exit", &form);
    exit.Execute();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form.isVisible());

    allow = true;
    exit.Execute();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Window, AnErrorInTheCloseQueryKeepsTheWindowOpen)
{
    form.OnCloseQuery = [](bool&) { throw std::runtime_error("Cannot create file"); };
    dialogs->ScriptMessageBox(TModalResult::Ok);
    // The error counts as a refusal: close() returns false, and the box has been shown and
    // answered by then.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(dialogs->History().size(), 1u);
    EXPECT_EQ(dialogs->History()[0].text, "Cannot create file.");
}

TEST(Form, AnErrorWhileShowingComesBeforeTheWindow)
{
    TScriptedDialogs& dialogs = TScriptedDialogs::Install();
    TForm form;
    form.OnShow = [] { throw std::runtime_error("Cannot open file \"x\". No such file"); };
    // Starts as true, so the check below also fails if the box never came up and OnAsk never ran.
    bool visibleAtTheBox = true;
    dialogs.OnAsk = [&](const TScriptedDialogs::Asked&) { visibleAtTheBox = form.isVisible(); };
    dialogs.ScriptMessageBox(TModalResult::Ok);

    form.ShowForm();
    EXPECT_FALSE(visibleAtTheBox);
    // The error does not stop the showing. The window appears once the box has been answered.
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(dialogs.History().size(), 1u);
    EXPECT_EQ(dialogs.History()[0].text, "Cannot open file \"x\". No such file.");
    TApplication::Instance()->SetDialogs(nullptr);
}

TEST(Form, TheCaptionIsWrittenOnlyWhenItChanges)
{
    TForm form;
    QSignalSpy spy(&form, &QWidget::windowTitleChanged);
    form.SetCaption("one");
    form.SetCaption("one");
    form.SetCaption("two");
    // Three calls, two changes: nothing to "one", then "one" to "two". The repeated "one" sends no
    // signal.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(form.Caption(), "two");
}

} // namespace
