/*
 * Checks how dialog requests turn into real Qt boxes and file dialogs, and how the scripted
 * dialogs record and answer them. The Qt tests share one pattern: WhenModal queues an action, then
 * the dialog call blocks in its own event loop, and the queued action runs inside that loop. It
 * may read what is on screen into locals of the test, then closes the dialog, and only then does
 * the call return. So the action must be queued before the call, once for each dialog. File dialog
 * tests work in a temporary folder and skip Windows.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <stdexcept>

#include "Dialogs.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"

namespace {

TEST(QtNameFilters, PairsBecomeQtFiltersAndEveryFileMeansEveryFile)
{
    // The string alternates descriptions and patterns, so these four fields make two filters.
    EXPECT_EQ(QtNameFilters("Text files|*.txt|All files|*.*"), (QStringList{"Text files (*.txt)", "All files (*)"}));
    // Patterns of one pair are split by semicolons in the input, while Qt wants blanks between
    // them inside the brackets.
    EXPECT_EQ(QtNameFilters("Pictures|*.png;*.jpg"), QStringList{"Pictures (*.png *.jpg)"});
    EXPECT_TRUE(QtNameFilters("").isEmpty());
    // A description without its pattern yields no filter at all, the same result as for an empty
    // string.
    EXPECT_TRUE(QtNameFilters("Half a pair").isEmpty());
}

// Acts on the modal dialog once it is up; the dialog's own loop runs meanwhile.
void WhenModal(std::function<void(QWidget*)> act)
{
    // The zero timer fires once an event loop runs, which is the loop of the dialog opened next.
    // By then WhenModal has returned, so act is captured by copy. The callers' own lambdas may
    // hold references to locals, because the blocking dialog call keeps those alive. A fatal
    // assertion in here leaves only the lambda, not the test.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

struct EscapeCase {
    TMsgButtons buttons;
    TModalResult expected;
};

TEST(QtDialogs, EscapeAnswersCancelOrTheLastButton)
{
    TQtDialogs dialogs;
    // A box with a Cancel button answers Escape with it. YesNo has none, so its last button, No,
    // is the answer, and a box with Ok alone answers Ok.
    const EscapeCase cases[] = {
        {TMsgButtons::YesNoCancel, TModalResult::Cancel},
        {TMsgButtons::YesNo, TModalResult::No},
        {TMsgButtons::Ok, TModalResult::Ok},
    };
    for (const EscapeCase& c : cases) {
        // The timer is single-shot, so each round queues its own key press.
        WhenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
        EXPECT_EQ(dialogs.MessageBox(nullptr, "Caption", "Text", TMsgIcon::Question, c.buttons), c.expected);
    }
}

TEST(QtDialogs, TheFirstButtonIsTheDefault)
{
    TQtDialogs dialogs;
    QString title, text;
    // The box exists only while the call below runs, so its title and text are copied out here and
    // compared afterwards.
    WhenModal([&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        // Clicking whatever button is the default closes the box, and the result then tells which
        // one it was: Yes, the first of YesNoCancel.
        box->defaultButton()->click();
    });
    EXPECT_EQ(
        dialogs.MessageBox(nullptr, "Save", "Save the <b>changes</b>?", TMsgIcon::Question, TMsgButtons::YesNoCancel),
        TModalResult::Yes);
    EXPECT_EQ(title, "Save");
    // The tags must arrive as they were passed. Escaping them on the way would show up here as a
    // different string.
    EXPECT_EQ(text, "Save the <b>changes</b>?");
}

TEST(QtDialogs, TheInputBoxTakesNoMoreThanItsLimit)
{
    TQtDialogs dialogs;
    WhenModal([](QWidget* box) {
        auto* edit = box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // With "old" selected, the first digit replaces it. The limit of 4 then lets "1234" in and
        // drops "56", and Return accepts the box.
        edit->selectAll();
        QTest::keyClicks(edit, "123456");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QString value = "old";
    EXPECT_TRUE(dialogs.InputQuery(nullptr, "Go to", "Line:", value, 4));
    EXPECT_EQ(value, "1234");

    // After Escape the query answers false and the caller's value stays as the accepted box left
    // it.
    WhenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_FALSE(dialogs.InputQuery(nullptr, "Go to", "Line:", value, 4));
    EXPECT_EQ(value, "1234");
}

// The input box speaks the toolkit's own words, "OK" and "Cancel", also where Qt's
// translations give the standard buttons the system's, and stands centred on the screen,
// as a message box does when asked; other boxes centre on their owner, in the system's words.
TEST(QtDialogs, WhereTheBoxesStandAndWhatTheirButtonsSay)
{
    QTranslator czech;
    // The test needs Qt's own Czech translations to be installed, and stops here when they cannot
    // be loaded.
    ASSERT_TRUE(czech.load(QLocale(QLocale::Czech), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&czech);
    const QString yes = QCoreApplication::translate("QPlatformTheme", "&Yes");
    const QString no = QCoreApplication::translate("QPlatformTheme", "&No");
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    // Proves that the translation is in force. Otherwise the expected words would be the English
    // ones, and the question box could not be told from the input box by its language.
    ASSERT_NE(cancel, QStringLiteral("Cancel"));
    QWidget owner;
    owner.setGeometry(100, 100, 400, 300);
    owner.show();
    // The frame's geometry is read below, so the owner has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const QPoint onScreen = owner.screen()->geometry().center();
    const QPoint onOwner = owner.frameGeometry().center();
    TQtDialogs dialogs;
    struct Case {
        const char* name;
        std::function<void()> show;
        QPoint centre;
        // The order does not matter, since both lists are sorted before they are compared.
        QStringList buttons;
    };
    QString value;
    // The lambdas hold references to dialogs, owner and value, and run only in the loop below,
    // while all three are alive. Both kinds of place occur with the same owner, so a box that
    // ignored its position argument would fail one of them.
    const Case cases[] = {
        {"the input box",
         [&] { dialogs.InputQuery(&owner, "Go to line number", "Specify", value, 255); },
         onScreen,
         {"Cancel", "OK"}},
        {"a box asked onto the screen",
         [&] {
             dialogs.MessageBox(&owner, "App", "Not implemented", TMsgIcon::None, TMsgButtons::Ok,
                                TPosition::poScreenCenter);
         },
         onScreen,
         {"OK"}},
        {"a question",
         [&] { dialogs.MessageBox(&owner, "Save", "Save?", TMsgIcon::Question, TMsgButtons::YesNoCancel); },
         onOwner,
         {yes, no, cancel}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QRect shown;
        QStringList buttons;
        WhenModal([&](QWidget* box) {
            shown = box->frameGeometry();
            for (const QPushButton* button : box->findChildren<QPushButton*>())
                buttons << button->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        c.show();
        // The distance is the sum of the offsets in x and y, so a centre rounded by one pixel in
        // both directions, 1 + 1 = 2, still passes.
        EXPECT_LE((shown.center() - c.centre).manhattanLength(), 2)
            << shown.center().x() << "," << shown.center().y() << " for " << c.centre.x() << "," << c.centre.y();
        // Platforms lay out dialog buttons in different orders, so only the set of labels is
        // compared, not their places.
        QStringList expected = c.buttons;
        expected.sort();
        buttons.sort();
        EXPECT_EQ(buttons, expected);
    }
    // A translator works for the whole application, and tests that run later expect the
    // untranslated words.
    QCoreApplication::removeTranslator(&czech);
}

struct FileCase {
    bool open;
    // Counted from 1 along the filter string: with "Text|*.txt|All|*.*", 1 is Text and 2 is All.
    int filterIndex;
    int switchTo; // 0: leave the chosen filter
    const char* typed;
    // The name within the temporary folder; the full path is put together at the comparison.
    const char* expected;
};

// Opening takes a name that does not exist as well; what follows is the caller's. A file
// that exists under the name as typed opens by that name; saving, a name without a dot
// still takes the extension.
TEST(QtDialogs, TheDefaultExtensionComesOnlyWithTheTextFilter)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows shows the system's own file dialog, not Qt's";
#endif
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An existing file without a dot in its name. Opening "README" finds it and takes the name as
    // it is, while saving under the same name gives "README.txt".
    QFile readme(QDir(dir.path()).filePath("README"));
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.close();
    TQtDialogs dialogs;
    // The filter that counts is the one chosen when the dialog closes. Starting at 1 and switching
    // to 2 leaves "letter" bare, and starting at 2 and switching to 1 gives "letter.txt". A name
    // with its own dot, "letter.md", stays unchanged under the text filter too.
    const FileCase cases[] = {
        {false, 1, 0, "letter", "letter.txt"}, {false, 1, 0, "letter.md", "letter.md"},
        {false, 2, 0, "letter", "letter"},     {false, 1, 2, "letter", "letter"},
        {false, 2, 1, "letter", "letter.txt"}, {true, 1, 0, "missing", "missing.txt"},
        {true, 2, 0, "missing", "missing"},    {true, 1, 0, "README", "README"},
        {false, 1, 0, "README", "README.txt"},
    };
    for (const FileCase& c : cases) {
        // The proposed "old.txt" brings the dialog up in the temporary folder, so a bare typed
        // name resolves there.
        TFileDialogSettings settings{QDir(dir.path()).filePath("old.txt"), "Text|*.txt|All|*.*", ".txt", c.filterIndex};
        WhenModal([&c](QWidget* dialog) {
            if (c.switchTo != 0) {
                auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
                ASSERT_NE(types, nullptr);
                // As the user does it: the arrow keys choose the neighbouring type.
                QTest::keyClick(types, c.switchTo > c.filterIndex ? Qt::Key_Down : Qt::Key_Up);
            }
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(c.typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        // The settings go in and come out through the same struct: an accepted dialog writes the
        // full name and the chosen filter back into it.
        const bool accepted = c.open ? dialogs.OpenFile(nullptr, settings) : dialogs.SaveFile(nullptr, settings);
        ASSERT_TRUE(accepted) << c.typed;
        EXPECT_EQ(settings.FileName, QDir::toNativeSeparators(QDir(dir.path()).filePath(c.expected)));
        // The index must follow the switch made in the dialog. Without a switch it must come back
        // as it was given.
        EXPECT_EQ(settings.FilterIndex, c.switchTo ? c.switchTo : c.filterIndex);
    }
}

// "Every file" lists every name, also those without a dot, where a pattern "*.*" would
// hide them.
TEST(QtDialogs, EveryFileListsNamesWithoutADot)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows shows the system's own file dialog, not Qt's";
#endif
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"README", "Makefile", "notes.txt"}) {
        QFile file(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TQtDialogs dialogs;
    struct Case {
        int filterIndex;
        QStringList listed;
    };
    // The lists are in the order of the case-insensitive sort below. A case-sensitive sort would
    // put "README" before "notes.txt".
    const Case cases[] = {{1, {"notes.txt"}}, {2, {"Makefile", "notes.txt", "README"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filterIndex);
        TFileDialogSettings settings{QDir(dir.path()).filePath("notes.txt"), "Text|*.txt|All|*.*", ".txt",
                                     c.filterIndex};
        QStringList listed;
        WhenModal([&](QWidget* dialog) {
            auto* view = dialog->findChild<QListView*>("listView");
            ASSERT_NE(view, nullptr);
            const QModelIndex folder = view->rootIndex();
            // The folder is read beside the dialog; its names come in as they are read.
            EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(folder) >= c.listed.size(); }));
            // The wait ends at the expected count or later, and then every row present is read, so
            // a name the filter should have hidden makes the list differ.
            for (int row = 0; row < view->model()->rowCount(folder); ++row)
                listed << view->model()->index(row, 0, folder).data().toString();
            listed.sort(Qt::CaseInsensitive);
            // The wait above uses EXPECT, not ASSERT, so after a timeout this line is still
            // reached and the dialog still closes.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        EXPECT_FALSE(dialogs.OpenFile(nullptr, settings));
        EXPECT_EQ(listed, c.listed);
    }
}

// Nothing is kept on disk, yet for the run a file dialog opens where the last one was
// left, that folder in its history; a proposed name still chooses the folder itself.
TEST(QtDialogs, AFileDialogOpensWhereTheLastOneOfTheRunWasLeft)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows shows the system's own file dialog, not Qt's";
#endif
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString letters = QDir(dir.path()).filePath("letters");
    const QString notes = QDir(dir.path()).filePath("notes");
    ASSERT_TRUE(QDir().mkpath(letters) && QDir().mkpath(notes));
    TQtDialogs dialogs;
    // With no name proposed, this dialog gets no folder from the caller; the hook below moves it
    // into "letters".
    TFileDialogSettings saved{QString(), "Text|*.txt|All|*.*", ".txt", 1};
    WhenModal([&](QWidget* widget) {
        auto* name = widget->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // Into the folder, as a double click there goes, then the name.
        name->setText(letters);
        QTest::keyClick(name, Qt::Key_Return);
        // The first Return must enter the folder and leave the dialog open. Only the second one,
        // with a file name in the field, accepts it.
        ASSERT_EQ(qobject_cast<QFileDialog*>(widget)->directory().absolutePath(), QDir(letters).absolutePath());
        name->setText("a.txt");
        QTest::keyClick(name, Qt::Key_Return);
    });
    // Fatal, because the cases below rest on "letters" being the folder last left.
    ASSERT_TRUE(dialogs.SaveFile(nullptr, saved));
    EXPECT_EQ(saved.FileName, QDir::toNativeSeparators(QDir(letters).filePath("a.txt")));
    // The case without a name follows the save directly, so it must open in "letters". The second
    // proposes a file in "notes" and must open there, yet still have "letters" in its history.
    const struct Case {
        const char* name;
        QString proposed;
        QString folder;
    } cases[] = {
        {"no name proposed", QString(), letters},
        {"a name proposed", QDir(notes).filePath("b.txt"), notes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFileDialogSettings settings{c.proposed, "Text|*.txt|All|*.*", ".txt", 1};
        QString shown;
        QStringList history;
        WhenModal([&](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            ASSERT_NE(dialog, nullptr);
            shown = dialog->directory().absolutePath();
            history = dialog->history();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        EXPECT_FALSE(dialogs.OpenFile(nullptr, settings));
        EXPECT_EQ(shown, QDir(c.folder).absolutePath());
        EXPECT_TRUE(history.contains(QDir(letters).absolutePath())) << history.join(u' ').toStdString();
    }
}

// One answer is scripted and three questions are asked. The first uses up the answer; the second
// and the SaveFile find none and throw, so a test cannot pass a dialog it did not foresee.
TEST(ScriptedDialogs, AnUnscriptedQuestionFailsLoudly)
{
    TScriptedDialogs dialogs;
    dialogs.ScriptMessageBox(TModalResult::No);
    EXPECT_FALSE(dialogs.AllUsed());
    EXPECT_EQ(dialogs.MessageBox(nullptr, "C", "T", TMsgIcon::Question, TMsgButtons::YesNo), TModalResult::No);
    EXPECT_TRUE(dialogs.AllUsed());
    EXPECT_THROW(dialogs.MessageBox(nullptr, "C", "Again", TMsgIcon::Question, TMsgButtons::YesNo), std::logic_error);
    TFileDialogSettings file;
    EXPECT_THROW(dialogs.SaveFile(nullptr, file), std::logic_error);
    // A question is recorded even when it has no answer and throws, so all three are in the
    // history, in the order asked.
    ASSERT_EQ(dialogs.History().size(), 3u);
    EXPECT_EQ(dialogs.History()[1].text, "Again");
    EXPECT_EQ(dialogs.History()[2].kind, "SaveFile");
}

} // namespace
