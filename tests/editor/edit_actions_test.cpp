/*
 * Checks when the edit and search actions are enabled and what they do to an editor. Each test
 * shows a memo and gives it the focus, points the actions' Target at it, sets text and selection,
 * then calls Update to read Enabled, or Execute to read its result and the memo's text. The
 * selection must be set after the text, since its offsets count in the new text. The last test
 * destroys the memo while an opened search dialog lives on.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "Application.h"
#include "EditActions.h"
#include "Memo.h"
#include "ScriptedDialogs.h"

namespace {

// The edit commands act on an editor only while it has the keyboard focus.
void Focus(TMemo& memo)
{
    // Activation comes from the window system some time after the request, so the wait stands
    // before setFocus: a widget has the keyboard focus only in an active window.
    memo.show();
    memo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&memo));
    memo.setFocus();
}

// One row of input and the expected Enabled of each action. Offsets count UTF-16 units, so a CR LF
// break has length 2.
struct EditState {
    const char16_t* text;
    long long selStart, selLength;
    bool cut, copy, del, selectAll, find;
};

TEST(EditActions, EnableRulesFollowTheEditor)
{
    TMemo memo;
    Focus(memo);
    TEditCut cut("cut");
    TEditCopy copy("copy");
    TEditDelete del("delete");
    TEditSelectAll selectAll("selectAll");
    TSearchFind find("find");
    for (TEditAction* action : std::initializer_list<TEditAction*>{&cut, &copy, &del, &selectAll, &find})
        action->Target = &memo;

    // Cut, copy and delete follow the selection, select all and find follow the text: "abc" with
    // only a caret at 1 enables just the last two.
    const EditState states[] = {
        {u"", 0, 0, false, false, false, false, false},
        {u"abc", 1, 0, false, false, false, true, true},
        {u"abc", 1, 1, true, true, true, true, true},
        {u"\r\n", 0, 2, true, true, true, true, true}, // a lone line break is text
    };
    for (const EditState& s : states) {
        memo.SetLinesText(s.text);
        memo.SetSel(s.selStart, s.selLength);
        for (TAction* action : std::initializer_list<TAction*>{&cut, &copy, &del, &selectAll, &find})
            action->Update();
        const std::string where = QString::fromStdU16String(s.text).toStdString() + " sel " +
            std::to_string(s.selStart) + "+" + std::to_string(s.selLength);
        EXPECT_EQ(cut.Enabled(), s.cut) << where;
        EXPECT_EQ(copy.Enabled(), s.copy) << where;
        EXPECT_EQ(del.Enabled(), s.del) << where;
        EXPECT_EQ(selectAll.Enabled(), s.selectAll) << where;
        EXPECT_EQ(find.Enabled(), s.find) << where;
    }
}

TEST(EditActions, RunOnTheTargetAndNeverWithoutOne)
{
    TMemo memo;
    Focus(memo);
    memo.SetLinesText(u"abc");
    memo.SetSel(1, 1);
    TEditDelete del("delete");
    EXPECT_FALSE(del.Execute()); // no target
    del.Target = &memo;
    EXPECT_TRUE(del.Execute());
    EXPECT_EQ(memo.Text(), u"ac");
    EXPECT_FALSE(del.Execute()); // nothing selected any more

    TEditUndo undo("undo");
    undo.Target = &memo;
    memo.SetLinesText(u"fresh"); // a fill cannot be undone
    undo.Update();
    EXPECT_FALSE(undo.Enabled());
    // Selects all five characters of "fresh", so the delete empties the memo and gives the undo
    // something to restore.
    memo.SetSel(0, 5);
    del.Execute();
    // Succeeds with no Update since Enabled was false, so Execute must judge the editor's state
    // afresh.
    EXPECT_TRUE(undo.Execute());
    EXPECT_EQ(memo.Text(), u"fresh");

    TEditSelectAll selectAll("selectAll");
    selectAll.Target = &memo;
    memo.SetSel(2, 0);
    EXPECT_TRUE(selectAll.Execute());
    EXPECT_EQ(memo.SelLength(), 5);
}

TEST(EditActions, PasteNeedsTextOnTheClipboard)
{
    TMemo memo;
    Focus(memo);
    TEditPaste paste("paste");
    paste.Target = &memo;
    // The clipboard outlives a test, and text left on it would let the first paste succeed.
    QApplication::clipboard()->clear();
    EXPECT_FALSE(paste.Execute());
    QApplication::clipboard()->setText("pasted");
    EXPECT_TRUE(paste.Execute());
    EXPECT_EQ(memo.Text(), u"pasted");
}

struct FindNextCase {
    const char16_t* text;
    const char* findText;
    bool findEnabled;
    bool expected;
};

TEST(SearchActions, FindNextNeedsAnEnabledFindWithAText)
{
    TMemo memo;
    Focus(memo);
    TSearchFind find("find");
    TSearchFindNext next("next");
    next.Target = &memo;
    // The first row meets every condition; each later row drops one: the search text, the enabled
    // find, the editor's text.
    const FindNextCase cases[] = {
        {u"abc", "b", true, true},
        {u"abc", "", true, false},
        {u"abc", "b", false, false},
        {u"", "b", true, false},
    };
    for (const FindNextCase& c : cases) {
        memo.SetLinesText(c.text);
        find.Dialog.FindText = c.findText;
        find.SetEnabled(c.findEnabled);
        next.SearchFind = &find;
        next.Update();
        EXPECT_EQ(next.Enabled(), c.expected) << c.findText << " " << c.findEnabled;
    }
    next.SearchFind = nullptr;
    next.Update();
    EXPECT_FALSE(next.Enabled());
}

TEST(SearchActions, ADialogForgetsItsEditorWhenTheEditorGoes)
{
    TScriptedDialogs* dialogs = &TScriptedDialogs::Install(); // any question would fail the test
    QWidget owner;
    TSearchFind find("find", &owner);
    {
        // The inner scope destroys the memo while the find action and its dialog still exist.
        TMemo memo;
        Focus(memo);
        memo.SetLinesText(u"abc");
        find.Target = &memo;
        ASSERT_TRUE(find.Execute());
        ASSERT_NE(find.Dialog.Window(), nullptr);
        EXPECT_EQ(find.SearchTarget, &memo);
    }
    EXPECT_EQ(find.SearchTarget, nullptr);
    EXPECT_EQ(find.Target, nullptr);
    // A text to look for is set, so that an empty one cannot be why nothing happens.
    find.Dialog.FindText = QStringLiteral("zzz");
    find.Dialog.OnFind(); // the button does nothing: no search, no box
    EXPECT_TRUE(dialogs->History().empty());
    TApplication::Instance()->SetDialogs(nullptr);
}

} // namespace
