// The edit and search commands' enable rules, as the Úpravy menu and the keys see them.
#include <QClipboard>
#include <QDialog>
#include <QMimeData>

#include "FormFixture.h"
#include "GoIdle.h"

namespace {

// The nine enable states read at one moment and compared as a whole. The rows below fill it by
// position, so the order of the members has to stay that of Shown() and of each expected list.
struct Enables {
    bool undo, cut, copy, paste, del, selectAll, find, findNext, replace;
    bool operator==(const Enables&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it when EXPECT_EQ fails, so
// a failure names each state instead of dumping bytes.
void PrintTo(const Enables& e, std::ostream* out)
{
    *out << "undo " << e.undo << " cut " << e.cut << " copy " << e.copy << " paste " << e.paste << " delete " << e.del
         << " selectAll " << e.selectAll << " find " << e.find << " findNext " << e.findNext << " replace "
         << e.replace;
}

class EditCommandsTest : public FormTest {
protected:
    // The states as the menu entries show them after the application went idle.
    Enables Shown()
    {
        // Must come before the reads: the entries get their states in the idle step and would
        // otherwise still show those of the previous arrangement.
        EXPECT_TRUE(GoIdle());
        return {form->Undo1->Enabled,  form->Cut1->Enabled,      form->Copy1->Enabled,
                form->Paste1->Enabled, form->Delete1->Enabled,   form->SelectAll1->Enabled,
                form->Find1->Enabled,  form->FindNext1->Enabled, form->Replace1->Enabled};
    }

    // A null format gives data without any format, which stands for the empty clipboard. The
    // payload is the same "x" for each format, so the format name alone decides about Paste.
    static void ClipboardHolds(const char* format)
    {
        auto* data = new QMimeData;
        if (format)
            data->setData(QString::fromUtf8(format), "x");
        // The clipboard takes ownership of the data, so nothing deletes it here.
        QApplication::clipboard()->setMimeData(data);
    }
};

TEST_F(EditCommandsTest, EnableRulesAreEvaluatedWhenIdle)
{
    struct Row {
        const char* name;
        std::function<void()> arrange;
        Enables expected;
    };
    // The rows share one form and one clipboard and build on each other, so their order matters.
    // The "ab" typed in the second row is what the third selects, and the find text set in the
    // sixth keeps Find Next enabled in the last.
    const Row rows[] = {
        {"empty editor, empty clipboard",
         [] { ClipboardHolds(nullptr); },
         {false, false, false, false, false, false, false, false, false}},
        {"typed text, caret only", [this] { Type("ab"); }, {true, false, false, false, false, true, true, false, true}},
        {"a selection, plain text on the clipboard",
         [this] {
             memo()->SetSel(0, 1);
             ClipboardHolds("text/plain");
         },
         {true, true, true, true, true, true, true, false, true}},
        {"only HTML on the clipboard is text too",
         [] { ClipboardHolds("text/html"); },
         {true, true, true, true, true, true, true, false, true}},
        {"an image is no text",
         [] { ClipboardHolds("image/png"); },
         {true, true, true, false, true, true, true, false, true}},
        {"a fill cannot be undone; a find text enables Find Next",
         [this] {
             memo()->SetLinesText(u"abc");
             form->SearchFind1->Dialog.FindText = QStringLiteral("b");
         },
         {false, false, false, false, false, true, true, true, true}},
        {"a line break alone is text",
         [this] {
             memo()->SetLinesText(u"\r\n");
             memo()->SetSel(0, 2);
         },
         {false, true, true, false, true, true, true, true, true}},
        {"the editor without the focus has no command",
         [this] {
             Key(Qt::Key_F, Qt::ControlModifier); // the find dialog takes the focus
             ASSERT_TRUE(form->SearchFind1->Dialog.Window());
             ASSERT_TRUE(QTest::qWaitForWindowActive(form->SearchFind1->Dialog.Window()));
             // The focus follows the activation, on some platforms a moment later.
             ASSERT_TRUE(QTest::qWaitFor([this] { return !memo()->hasFocus(); }));
         },
         {false, false, false, false, false, false, false, false, false}},
        {"back in the editor",
         [this] {
             // The line break selected two rows earlier is still selected, so Cut and Copy come
             // back. Paste stays off because the clipboard still holds the image.
             form->SearchFind1->Dialog.CloseDialog();
             form->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
             memo()->setFocus();
         },
         {false, true, true, false, true, true, true, true, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An ASSERT that fails inside the lambda leaves only the lambda; the states are compared
        // all the same.
        row.arrange();
        EXPECT_EQ(Shown(), row.expected);
    }
}

TEST_F(EditCommandsTest, ARuleIsEvaluatedAgainJustBeforeItsCommandRuns)
{
    Type("abc");
    // Going idle here with a bare caret leaves Copy disabled, so the states are out of date once
    // the selection is made.
    EXPECT_FALSE(Shown().copy);
    memo()->SetSel(0, 2); // no idle moment between this and the key
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(text(), u"c");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ab"));
}

TEST_F(EditCommandsTest, DisabledSearchKeysDoNothing)
{
    Type("abc");
    Key(Qt::Key_F3);
    EXPECT_EQ(text(), u"abc");
    EXPECT_TRUE(dialogs->History().empty());

    // A search made only in the replace dialog leaves the find text empty.
    Key(Qt::Key_Home);
    Key(Qt::Key_H, Qt::ControlModifier);
    form->SearchReplace1->Dialog.FindText = QStringLiteral("b");
    // From the caret at 0 the search finds the "b" of "abc" at index 1.
    form->SearchReplace1->Dialog.OnFind();
    EXPECT_EQ(memo()->SelStart(), 1);
    form->SearchReplace1->Dialog.CloseDialog();
    // Drops the selection the search made, so that a search started by F3 would show as a length
    // other than 0.
    memo()->SetSel(0, 0);
    Key(Qt::Key_F3);
    EXPECT_EQ(memo()->SelLength(), 0);
    EXPECT_TRUE(dialogs->History().empty());
}

} // namespace
