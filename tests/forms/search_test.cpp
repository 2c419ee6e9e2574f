// Find, Find Next, Replace and Replace All, through their dialogs and keys.
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <random>

#include "FormFixture.h"

namespace {

// Drives the find and replace dialogs of the main form through keys and clicks and checks the
// editor's text, selection and message boxes afterwards. Controls are looked up by their visible
// text, so each lookup also checks the Czech wording. A test opens a dialog from the editor, fills
// it, presses a button and reads the selection. An answer for the not-found box has to be scripted
// before the press that brings the box up. The dialog components keep their settings on the form
// between openings, so tests that loop over rows set them afresh and close the dialog after each
// row.
class SearchTest : public FormTest {
protected:
    // Asked anew each time rather than stored, because the result turns null once the dialog is
    // closed; the tests use that as the sign of closing.
    QDialog* FindWindow() const { return form->SearchFind1->Dialog.Window(); }
    QDialog* ReplaceWindow() const { return form->SearchReplace1->Dialog.Window(); }

    // Takes its argument by value because remove() changes the string in place. Without the
    // shortcut marks, a lookup does not depend on which letter carries one.
    static QString Plain(QString text) { return text.remove(u'&'); }

    // Compares the whole text, so "Nahradit" does not pick up "Nahradit vše". A miss records a
    // test failure and returns null; it does not end the test by itself.
    template <class T>
    static T* Control(QDialog* dialog, const QString& text)
    {
        for (T* control : dialog->findChildren<T*>()) {
            if (Plain(control->text()) == text)
                return control;
        }
        ADD_FAILURE() << "no control " << text.toStdString();
        return nullptr;
    }
    static QPushButton* Button(QDialog* dialog, const char* text)
    {
        return Control<QPushButton>(dialog, QString::fromUtf8(text));
    }
    static QCheckBox* Box(QDialog* dialog, const char* text)
    {
        return Control<QCheckBox>(dialog, QString::fromUtf8(text));
    }
    // The text box that a label names.
    static QLineEdit* Field(QDialog* dialog, const char* label)
    {
        // Goes through the label's buddy rather than the order of the boxes, so a label tied to no
        // box, or to something other than a line edit, gives null.
        QLabel* named = Control<QLabel>(dialog, QString::fromUtf8(label));
        return named ? qobject_cast<QLineEdit*>(named->buddy()) : nullptr;
    }

    // Opens the find dialog with Ctrl+F and types the search text into it.
    QDialog* OpenFind(const QString& findText)
    {
        Key(Qt::Key_F, Qt::ControlModifier);
        QDialog* dialog = FindWindow();
        EXPECT_TRUE(dialog);
        if (!dialog)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        QLineEdit* field = Field(dialog, "Najít:");
        // With everything selected, the first typed character replaces what the dialog opened
        // with. An empty findText types nothing, so the old text would stay.
        field->selectAll();
        QTest::keyClicks(field, findText);
        return dialog;
    }

    // Unlike OpenFind this sets both fields directly, so an empty argument does clear its field.
    QDialog* OpenReplace(const QString& findText, const QString& replaceText)
    {
        Key(Qt::Key_H, Qt::ControlModifier);
        QDialog* dialog = ReplaceWindow();
        EXPECT_TRUE(dialog);
        if (!dialog)
            return nullptr;
        Field(dialog, "Najít:")->setText(findText);
        Field(dialog, "Nahradit čím:")->setText(replaceText);
        return dialog;
    }

    // Back to the editor, as a click into it would do.
    void BackToEditor()
    {
        form->activateWindow();
        // A failed ASSERT leaves just this helper; the test that called it runs on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        memo()->setFocus();
    }

    // Expects exactly one dialog since the history was last cleared, and clears it again at the
    // end, so a loop can call this for one row after another. The size is asserted first because
    // front() needs an entry.
    void ExpectNotFound(const char* findText)
    {
        ASSERT_EQ(dialogs->History().size(), 1u);
        const TScriptedDialogs::Asked& asked = dialogs->History().front();
        EXPECT_EQ(asked.kind, "MessageBox");
        EXPECT_EQ(asked.caption, TApplication::Instance()->Title());
        EXPECT_EQ(asked.text, QStringLiteral("Text not found: \"%1\"").arg(QString::fromUtf8(findText)));
        EXPECT_EQ(asked.icon, TMsgIcon::None);
        EXPECT_EQ(asked.buttons, TMsgButtons::Ok);
        dialogs->ClearHistory();
    }

    // Start and length, both as long long, which is why the expected pairs are written with LL
    // suffixes.
    std::pair<long long, long long> Selection() const { return {memo()->SelStart(), memo()->SelLength()}; }
};

TEST_F(SearchTest, FindDialogSpeaksCzechAndWorksFromTheKeyboard)
{
    Type("abc");
    memo()->SetSel(0, 0);
    QDialog* find = OpenFind(QString());
    ASSERT_TRUE(find);
    EXPECT_EQ(find->windowTitle(), QStringLiteral("Najít"));
    EXPECT_FALSE(find->isModal());
    EXPECT_EQ(find->parentWidget(), form.get()) << "owned by the main window, above it";
    QLineEdit* field = Field(find, "Najít:");
    ASSERT_TRUE(field);
    // The accessible name comes from the buddy label and carries no ampersand, so it is compared
    // with the plain text.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), QStringLiteral("Najít:"));
    ASSERT_TRUE(Box(find, "Pouze celá slova"));
    ASSERT_TRUE(Box(find, "Rozlišovat malá a velká písmena"));
    EXPECT_EQ(find->findChild<QGroupBox*>()->title(), QStringLiteral("Směr"));
    ASSERT_TRUE(Control<QRadioButton>(find, QStringLiteral("Nahoru")));
    EXPECT_TRUE(Control<QRadioButton>(find, QStringLiteral("Dolů"))->isChecked());
    QPushButton* next = Button(find, "Najít další");
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->isDefault());
    EXPECT_TRUE(Button(find, "Storno"));
    EXPECT_FALSE(next->isEnabled()) << "greyed while the search text is empty";
    for (QWidget* other : find->findChildren<QLabel*>())
        EXPECT_NE(static_cast<QLabel*>(other)->buddy(), nullptr);

    // Every shortcut letter of the dialog is its own.
    QSet<QChar> letters;
    // A group box keeps its caption in title, not in a text property, so it is read separately. A
    // widget with neither gives an empty string, has no ampersand and is skipped. Letters are
    // lowered first, so "N" and "n" count as a clash.
    for (QWidget* control : find->findChildren<QWidget*>()) {
        QString text = control->property("text").toString();
        if (auto* group = qobject_cast<QGroupBox*>(control))
            text = group->title();
        const qsizetype amp = text.indexOf(u'&');
        if (amp >= 0) {
            EXPECT_FALSE(letters.contains(text[amp + 1].toLower())) << text.toStdString();
            letters.insert(text[amp + 1].toLower());
        }
    }

    QTest::keyClicks(field, QStringLiteral("b"));
    EXPECT_TRUE(next->isEnabled());
    // Return in the field presses the default button. In "abc" with the caret at 0, "b" is found
    // at 1 with length 1.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(Selection(), std::make_pair(1LL, 1LL));
    EXPECT_EQ(find->isVisible(), true) << "the dialog stays open";
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(FindWindow(), nullptr);
    // The press stored the text in the component, so it outlives the window that Escape closed.
    EXPECT_EQ(form->SearchFind1->Dialog.FindText, QStringLiteral("b"));
}

TEST_F(SearchTest, SearchCasesThroughTheFindDialog)
{
    // Offsets count UTF-16 units with a line break as two, so in "a\r\nb a" the "b" is at 3.
    // Searches do not wrap: "a" is not found downwards from 3 in "abc". Upwards, a hit has to end
    // at or before the caret: in "abab" from 3, the "ab" at 2 would end at 4, so the one at 0 is
    // taken.
    struct Row {
        const char* name;
        const char16_t* text;
        long long caret;
        const char* findText;
        bool wholeWord, matchCase, up;
        long long found; // -1: the not-found box
    };
    const Row rows[] = {
        {"whole word after a blank", u"x abc.", 0, "abc", true, false, false, 2},
        {"whole word in parentheses", u"(abc)", 0, "abc", true, false, false, 1},
        {"no whole word inside a word", u"xabc", 0, "abc", true, false, false, -1},
        {"no whole word before a digit", u"abc1", 0, "abc", true, false, false, -1},
        {"a full stop never starts a whole word", u"x .abc", 0, ".abc", true, false, false, -1},
        {"č finds Č", u"xČ", 0, "č", false, false, false, 1},
        {"Č finds č", u"xč", 0, "Č", false, false, false, 1},
        {"match case keeps them apart", u"Čč", 0, "č", false, true, false, 1},
        {"down at the end", u"abc", 3, "a", false, false, false, -1},
        {"up at the start", u"abc", 0, "a", false, false, true, -1},
        {"up ends before the caret", u"abab", 3, "ab", false, false, true, 0},
        {"across a line break", u"a\r\nb a", 1, "b", false, false, false, 3},
        {"the editor's text is empty", u"", 0, "a", false, false, false, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        memo()->SetLinesText(row.text);
        memo()->SetSel(row.caret, 0);
        TFindDialog& settings = form->SearchFind1->Dialog;
        settings.FindText = QString::fromUtf8(row.findText);
        settings.WholeWord = row.wholeWord;
        settings.MatchCase = row.matchCase;
        settings.Down = !row.up;
        // The dialog is opened directly here, without the Ctrl+F command, so the editor to search
        // is set by hand.
        form->SearchFind1->SearchTarget = memo();
        settings.Execute(); // opening shows the settings; the button takes them back
        // Queued before the click, because the box opens and is answered while click() is still
        // running.
        if (row.found < 0)
            dialogs->ScriptMessageBox(TModalResult::Ok);
        Button(FindWindow(), "Najít další")->click();
        if (row.found < 0) {
            ExpectNotFound(row.findText);
            EXPECT_EQ(Selection(), std::make_pair(row.caret, 0LL)) << "the selection stays";
        } else {
            // The length is taken from the QString, not from the UTF-8 literal: "č" is two bytes
            // there but one unit in the editor.
            EXPECT_EQ(Selection(), std::make_pair(row.found, QString::fromUtf8(row.findText).size()));
        }
        // Executing an open dialog leaves its controls as they are, so the next row's settings
        // would not show unless this window is closed first.
        settings.CloseDialog();
    }
}

// The letter stands at 0, 2, 5 and 6. Each press searches upwards from the start of the selection
// left by the press before, so the neighbours at 6 and 5 are found separately. From 0 nothing is
// left above, and the fifth press reports that instead of starting again at the end.
TEST_F(SearchTest, RepeatedFindNextUpMovesOneOccurrenceBack)
{
    memo()->SetLinesText(u"a.a..aa");
    QDialog* find = OpenFind(QStringLiteral("a"));
    Control<QRadioButton>(find, QStringLiteral("Nahoru"))->setChecked(true);
    std::vector<long long> visited;
    for (int i = 0; i < 4; ++i) {
        Button(find, "Najít další")->click();
        visited.push_back(memo()->SelStart());
    }
    EXPECT_EQ(visited, (std::vector<long long>{6, 5, 2, 0}));
    dialogs->ScriptMessageBox(TModalResult::Ok);
    Button(find, "Najít další")->click();
    ExpectNotFound("a");
}

// "two" stands at 4 and 12. Return finds the first; F3 finds the second after the dialog has been
// closed, so it works from the stored settings and not from the window. A further F3 reports not
// found and leaves the selection at 12.
TEST_F(SearchTest, F3RepeatsTheFindDialogsSearchInTheEditor)
{
    memo()->SetLinesText(u"one two one two");
    memo()->SetSel(0, 0);
    QDialog* find = OpenFind(QStringLiteral("two"));
    QTest::keyClick(Field(find, "Najít:"), Qt::Key_Return);
    EXPECT_EQ(Selection(), std::make_pair(4LL, 3LL));
    QTest::keyClick(Field(find, "Najít:"), Qt::Key_Escape);
    BackToEditor();
    Key(Qt::Key_F3);
    EXPECT_EQ(Selection(), std::make_pair(12LL, 3LL));
    dialogs->ScriptMessageBox(TModalResult::Ok);
    Key(Qt::Key_F3);
    ExpectNotFound("two");
    EXPECT_EQ(Selection(), std::make_pair(12LL, 3LL));
    EXPECT_EQ(text(), u"one two one two") << "F3 types nothing";
}

TEST_F(SearchTest, EachDialogKeepsItsOwnSettingsAndPlace)
{
    Type("ab c");
    memo()->SetSel(0, 0);
    QDialog* find = OpenFind(QStringLiteral("ab"));
    Box(find, "Pouze celá slova")->setChecked(true);
    Button(find, "Najít další")->click();
    const QScreen* screen = form->screen();
    const QRect monitor = screen->geometry();
    // The first opening centres the dialog across the whole monitor and puts a third of the spare
    // height above it. For example, a 400 by 250 dialog on a 1600 by 1000 monitor at the origin
    // opens at (600, 250).
    EXPECT_EQ(find->pos(),
              QPoint(monitor.left() + (monitor.width() - find->width()) / 2,
                     monitor.top() + (monitor.height() - find->height()) / 3));
    // Moved by an uneven amount so that the remembered place cannot be mistaken for the computed
    // one when the dialog opens again.
    find->move(find->pos() + QPoint(17, 23));
    const QPoint moved = find->pos();

    BackToEditor();
    // Opened with empty texts, so that the checks below see an empty find field and its greyed
    // buttons.
    QDialog* replace = OpenReplace(QString(), QString());
    ASSERT_TRUE(replace);
    EXPECT_TRUE(FindWindow()) << "both dialogs open at once";
    EXPECT_EQ(replace->windowTitle(), QStringLiteral("Nahradit"));
    EXPECT_TRUE(Field(replace, "Najít:")->text().isEmpty()) << "the replace dialog does not share the find text";
    EXPECT_FALSE(Box(replace, "Pouze celá slova")->isChecked());
    EXPECT_EQ(replace->findChild<QRadioButton*>(), nullptr) << "no direction";
    for (const char* name : {"Najít další", "Nahradit", "Nahradit vše"})
        EXPECT_FALSE(Button(replace, name)->isEnabled()) << name;
    EXPECT_TRUE(Button(replace, "Storno"));

    // Opening an open dialog only raises it, unchanged.
    Field(find, "Najít:")->setText(QStringLiteral("typed, not pressed"));
    BackToEditor();
    Key(Qt::Key_F, Qt::ControlModifier);
    // The same pointer shows that the window was raised and not built again.
    EXPECT_EQ(FindWindow(), find);
    EXPECT_EQ(Field(find, "Najít:")->text(), QStringLiteral("typed, not pressed"));

    // Closed and opened again: the settings of the last press, where it was closed.
    Button(find, "Storno")->click();
    EXPECT_EQ(FindWindow(), nullptr);
    BackToEditor();
    Key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(FindWindow());
    // The old pointer is just compared, not used, since Storno has ended that window.
    EXPECT_NE(FindWindow(), find);
    // "typed, not pressed" is gone because no button took it over; "ab" and the whole-word tick
    // come from the last press of Najít další.
    EXPECT_EQ(Field(FindWindow(), "Najít:")->text(), QStringLiteral("ab"));
    EXPECT_TRUE(Box(FindWindow(), "Pouze celá slova")->isChecked());
    EXPECT_EQ(FindWindow()->pos(), moved);
    FindWindow()->close(); // the close box acts as Storno
    EXPECT_EQ(FindWindow(), nullptr);
    // Closing stores the place in the component, which is where the next opening gets it from.
    EXPECT_EQ(form->SearchFind1->Dialog.Position, moved);
}

TEST_F(SearchTest, SearchTextsStopAt255Characters)
{
    Type("a");
    QDialog* replace = OpenReplace(QString(), QString());
    for (const char* label : {"Najít:", "Nahradit čím:"}) {
        QLineEdit* field = Field(replace, label);
        field->setText(QString(300, u'x'));
        EXPECT_EQ(field->text().size(), 255) << label;
        // Emptied first, because a field already holding 255 characters would pass the next check
        // even if the paste did nothing.
        field->clear();
        QApplication::clipboard()->setText(QString(300, u'y'));
        field->paste();
        EXPECT_EQ(field->text().size(), 255) << label;
        // A line break ends the text: the part before it is kept and "second" is dropped.
        field->setText(QStringLiteral("first\r\nsecond"));
        EXPECT_EQ(field->text(), QStringLiteral("first")) << label;
    }
}

TEST_F(SearchTest, ReplaceCases)
{
    // Replace changes a selection that equals the find text, then selects the next occurrence. The
    // selection is compared without case even with match case on: "AB" becomes "c", and the "ab"
    // now at 2 is selected. If the selection does not match, the next occurrence is replaced at
    // once: in "ab xab" with just the "a" selected, the search passes the first "ab" and changes
    // the one at 4, leaving the caret at 5.
    struct Row {
        const char* name;
        const char16_t* text;
        long long selStart, selLength;
        const char* findText;
        const char* replaceText;
        bool matchCase;
        const char16_t* after;
        std::pair<long long, long long> selection; // afterwards
        bool notFound;
    };
    const Row rows[] = {
        {"a matching selection in another case, match case on",
         u"AB ab",
         0,
         2,
         "ab",
         "c",
         true,
         u"c ab",
         {2, 2},
         false},
        {"a matching selection and nothing after it", u"x ab", 2, 2, "ab", "c", false, u"x c", {3, 0}, false},
        {"no matching selection: the next occurrence at once",
         u"ab xab",
         0,
         1,
         "ab",
         "Z",
         false,
         u"ab xZ",
         {5, 0},
         false},
        {"nothing to replace", u"abc", 0, 0, "x", "y", false, u"abc", {0, 0}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        memo()->SetLinesText(row.text);
        // Cleared so that the Modified check after the press can be true just through the
        // replacement.
        memo()->SetModified(false);
        memo()->SetSel(row.selStart, row.selLength);
        QDialog* replace = OpenReplace(QString::fromUtf8(row.findText), QString::fromUtf8(row.replaceText));
        Box(replace, "Rozlišovat malá a velká písmena")->setChecked(row.matchCase);
        if (row.notFound)
            dialogs->ScriptMessageBox(TModalResult::Ok);
        Button(replace, "Nahradit")->click();
        if (row.notFound)
            ExpectNotFound(row.findText);
        // Holds for every row: the expected box has been cleared by now, and a replacement with
        // nothing after it brings up no box.
        EXPECT_TRUE(dialogs->History().empty());
        EXPECT_EQ(text(), row.after);
        EXPECT_EQ(Selection(), row.selection);
        EXPECT_EQ(memo()->Modified(), !row.notFound);
        form->SearchReplace1->Dialog.CloseDialog();
        // The editor needs the focus again for Ctrl+Z to reach it.
        BackToEditor();
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(text(), row.after) << "Undo cannot take a replacement back";
    }
}

TEST_F(SearchTest, ReplaceAllCasesAndNoUndo)
{
    // The run starts at the selection and goes down. "ab ab\r\nab" with the caret at 2 keeps its
    // first "ab" and becomes "ab X\r\nX", with the caret behind the last X at 7. Inserted text is
    // passed over: "aaaa" with "aa" to "a" gives "aa", not "a". Unlike Replace, a selection in
    // another case is left alone, so "AB ab" becomes "AB c".
    struct Row {
        const char* name;
        const char16_t* text;
        long long selStart, selLength;
        const char* findText;
        const char* replaceText;
        const char16_t* after;
        long long caret; // -1: nothing replaced, the selection stays
    };
    const Row rows[] = {
        {"inserted text is not searched again", u"aaaa", 0, 0, "aa", "a", u"aa", 2},
        {"a longer replacement ends", u"a a", 0, 0, "a", "aa", u"aa aa", 5},
        {"a matching selection and nothing after it", u"x ab", 2, 2, "ab", "c", u"x c", 3},
        {"a selection in another case is not replaced", u"AB ab", 0, 2, "ab", "c", u"AB c", 4},
        {"occurrences before the selection stay", u"ab ab\r\nab", 2, 0, "ab", "X", u"ab X\r\nX", 7},
        {"nothing found", u"abc", 1, 1, "x", "y", u"abc", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        memo()->SetLinesText(row.text);
        memo()->SetModified(false);
        memo()->SetSel(row.selStart, row.selLength);
        form->Memo1Change(); // the caption without the marker
        QDialog* replace = OpenReplace(QString::fromUtf8(row.findText), QString::fromUtf8(row.replaceText));
        // Taken after the dialog is open, since the keys that opened it may themselves have
        // refreshed the status bar.
        const QString statusBefore = status();
        int changes = 0;
        // Stands in for the form's handler to count the notifications, and still calls
        // Memo1Change, without which the caption would not get its marker.
        memo()->OnChange = [&] {
            ++changes;
            form->Memo1Change();
        };
        if (row.caret < 0)
            dialogs->ScriptMessageBox(TModalResult::Ok);
        Button(replace, "Nahradit vše")->click();
        if (row.caret < 0) {
            ExpectNotFound(row.findText);
            EXPECT_EQ(Selection(), std::make_pair(row.selStart, row.selLength));
            EXPECT_EQ(changes, 0);
        } else {
            EXPECT_EQ(Selection(), std::make_pair(row.caret, 0LL));
            EXPECT_EQ(changes, 1) << "one change for the whole run";
            EXPECT_TRUE(memo()->Modified());
            EXPECT_EQ(caption(), QStringLiteral("* Bez názvu - Ardelka"));
        }
        EXPECT_EQ(text(), row.after);
        EXPECT_EQ(status(), statusBefore) << "the status bar waits for a key or mouse release";
        form->SearchReplace1->Dialog.CloseDialog();
        BackToEditor();
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(text(), row.after) << "Undo cannot take a replacement back";
        // The counting handler refers to this row's local counter, so the form's own behaviour is
        // put back before the counter goes out of scope.
        memo()->OnChange = [this] { form->Memo1Change(); };
    }
}

} // namespace
