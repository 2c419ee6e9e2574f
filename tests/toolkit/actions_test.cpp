/*
 * Checks how an action list hands a key to an action, how actions that open a dialog report its
 * outcome, and which actions are updated in idle time. The dialog actions take a scripted double,
 * so a test queues its answers before it calls Execute and reads the recorded questions
 * afterwards. The handlers write to locals captured by reference, and the expectations are made on
 * those.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>

#include "Actions.h"
#include "Application.h"
#include "GoIdle.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"

namespace {

TEST(ActionList, OnlyTheFirstOwnerOfAKeyIsAskedAndADisabledOneLeavesTheKey)
{
    const TShortCut key = ShortCuts::scCtrl | 'J';
    TActionList list;
    TAction* first = list.Add(std::make_unique<TAction>("first"));
    TAction* second = list.Add(std::make_unique<TAction>("second"));
    first->ShortCut = key;
    second->ShortCut = key;
    bool allowFirst = false;
    int firstRuns = 0, secondRuns = 0;
    // The update rule runs as part of the key lookup, so the flag decides at that moment whether
    // the action may take the key.
    first->OnUpdate = [&] { first->SetEnabled(allowFirst); };
    first->OnExecute = [&] { ++firstRuns; };
    second->OnExecute = [&] { ++secondRuns; };

    // The second action is enabled and has the same key, yet the search ends at the disabled first
    // one and the key counts as unhandled.
    EXPECT_FALSE(list.IsShortCut(key));
    EXPECT_EQ(secondRuns, 0);
    // Nothing but the flag changes here, so the next call passes only if the list runs the update
    // rule again.
    allowFirst = true;
    EXPECT_TRUE(list.IsShortCut(key));
    EXPECT_EQ(firstRuns, 1);
    EXPECT_FALSE(list.IsShortCut(ShortCuts::scCtrl | 'K'));
    EXPECT_EQ(list.Find("second"), second);
}

TEST(DialogActions, BeforeTheDialogThenAcceptOrCancel)
{
    TScriptedDialogs dialogs;
    TFileOpen open("open", dialogs, nullptr);
    open.Dialog.Filter = "Text|*.txt|All|*.*";
    std::vector<std::string> calls;
    // Runs before the dialog is shown, so the name it sets is the one the dialog proposes.
    open.BeforeExecute = [&] {
        calls.push_back("before");
        open.Dialog.FileName = "/proposed.txt";
    };
    open.OnAccept = [&] { calls.push_back("accept " + open.Dialog.FileName.toStdString()); };
    open.OnCancel = [&] { calls.push_back("cancel"); };

    dialogs.ScriptOpenFile(QString("/chosen.txt"));
    dialogs.ScriptOpenFile(std::nullopt);
    EXPECT_TRUE(open.Execute());
    // A cancelled dialog still returns true: the result tells that the action ran, and OnCancel
    // tells how it ended.
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "accept /chosen.txt", "before", "cancel"}));
    ASSERT_EQ(dialogs.History().size(), 2u);
    // The question keeps the proposed name although the answer has since replaced it in the
    // action's settings.
    EXPECT_EQ(dialogs.History()[0].text, "/proposed.txt");
    EXPECT_EQ(dialogs.History()[0].file.Filter, "Text|*.txt|All|*.*");
    EXPECT_TRUE(dialogs.AllUsed());
}

TEST(DialogActions, FontAndPrintDialogs)
{
    TScriptedDialogs dialogs;
    TFontEdit font("font", dialogs, nullptr);
    const TFont chosen{QFont("Serif", 14), QColor(Qt::red)};
    bool accepted = false;
    font.OnAccept = [&] { accepted = true; };
    dialogs.ScriptChooseFont(chosen);
    font.Execute();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(font.DialogFont, chosen);

    TPrintDlg print("print", dialogs, nullptr);
    int printed = 0;
    print.OnAccept = [&] { ++printed; };
    // Answers are used in order: the first Execute is refused and the second accepted, which
    // leaves the count at 1.
    dialogs.ScriptPrint(false);
    dialogs.ScriptPrint(true);
    print.Execute();
    print.Execute();
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(dialogs.AllUsed());
}

// An action that asks for it follows its own rule whenever the application goes
// idle; one with the program's own rule, or one that does not ask, waits for its menu.
TEST(ActionList, OnlyActionsThatAskAreUpdatedWhenIdle)
{
    struct IdleAction : TAction {
        using TAction::TAction;
        int updates = 0;
        bool UpdatesWhenIdle() const override { return true; }

    protected:
        void UpdateTarget() override { ++updates; }
    };
    struct QuietAction : IdleAction {
        using IdleAction::IdleAction;
        bool UpdatesWhenIdle() const override { return false; }
    };
    TActionList list;
    // The list takes ownership, so these pointers hold as long as the list does.
    auto* idle = static_cast<IdleAction*>(list.Add(std::make_unique<IdleAction>("idle")));
    auto* quiet = static_cast<QuietAction*>(list.Add(std::make_unique<QuietAction>("quiet")));
    auto* own = static_cast<IdleAction*>(list.Add(std::make_unique<IdleAction>("own")));
    int ownRule = 0;
    own->OnUpdate = [&] { ++ownRule; };

    ASSERT_TRUE(GoIdle());
    // The number of idle passes is left open, so the count need only be above zero.
    EXPECT_GT(idle->updates, 0);
    EXPECT_EQ(quiet->updates, 0);
    EXPECT_EQ(own->updates, 0);
    EXPECT_EQ(ownRule, 0);
}

} // namespace
