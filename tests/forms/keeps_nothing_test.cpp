// The program keeps nothing between runs: after each command, its real dialogs shown
// and closed, the home it runs in holds no file, nor do the folders the desktop names
// for settings, caches and data.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>

#include "AboutBox.h"
#include "Application.h"
#include "WhenModal.h"
#include "uMain.h"

namespace {

// A home of its own for the whole test program, named to Qt before the application
// object reads where settings and caches go; documents live beside it, not in it.
struct FreshHome {
    FreshHome()
    {
        // mkdtemp writes the six X's over in place, so it gets a writable std::string and base is
        // read from that same buffer afterwards. Held() and the destructor delete whole trees
        // under base, so the program aborts rather than go on without a folder made here.
        const QByteArray root = (QDir::tempPath() + QStringLiteral("/ardelka-home-XXXXXX")).toLocal8Bit();
        std::string folder = root.toStdString();
        if (!mkdtemp(folder.data()))
            std::abort();
        base = QString::fromLocal8Bit(folder.c_str());
        QDir().mkpath(base + QStringLiteral("/home"));
        QDir().mkpath(base + QStringLiteral("/documents"));
        // The last argument, 1, replaces a value already in the environment; with 0 the user's own
        // folders would stay in force.
        setenv("HOME", qPrintable(Home()), 1);
        setenv("XDG_CONFIG_HOME", qPrintable(Home() + QStringLiteral("/.config")), 1);
        setenv("XDG_CACHE_HOME", qPrintable(Home() + QStringLiteral("/.cache")), 1);
        setenv("XDG_DATA_HOME", qPrintable(Home() + QStringLiteral("/.local/share")), 1);
        setenv("XDG_STATE_HOME", qPrintable(Home() + QStringLiteral("/.local/state")), 1);
    }
    ~FreshHome() { QDir(base).removeRecursively(); }

    QString Home() const { return base + QStringLiteral("/home"); }
    QString Documents() const { return base + QStringLiteral("/documents"); }

    // Everything in the home, folders included, as paths inside it; it is emptied, so
    // that each command is judged alone.
    std::string Held() const
    {
        // Hidden is what brings in .config, .cache and .local, whose names start with a dot. A
        // file .config/a.conf, say, is held as ".config, .config/a.conf".
        QStringList held;
        QDirIterator it(Home(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            held << QDir(Home()).relativeFilePath(it.next());
        // This takes the home folder itself away too, so it is made again for the next command.
        QDir(Home()).removeRecursively();
        QDir().mkpath(Home());
        // The iterator promises no order; sorting keeps the failure message the same from run to
        // run.
        held.sort();
        return held.join(QStringLiteral(", ")).toStdString();
    }

    QString base;
};
const FreshHome home;

// Closes the modal window that is up with Esc, or, for a file dialog, chooses the name.
void CloseWithEsc()
{
    // Set up before the command that opens the dialog, since that command does not return until
    // the dialog has closed. The key goes to the focused widget, or to the dialog itself when
    // nothing has the focus.
    WhenModal([](QWidget* modal) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal, Qt::Key_Escape); });
}
void ChooseFile(const QString& fileName)
{
    // The name is captured by value: the lambda runs after this function has returned, when a
    // temporary passed by the caller may be gone.
    WhenModal([fileName](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog) << "no file dialog is up";
        // This is the object name Qt gives the name field of its own file dialog.
        QLineEdit* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(fileName);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

class KeepsNothingTest : public testing::Test {
protected:
    void SetUp() override
    {
        TApplication::Instance()->SetDialogs(nullptr); // the real dialogs
        form = std::make_unique<TfrmMain>(std::vector<QString>{});
        form->ShowForm();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->Memo1->setFocus();
    }
    void TearDown() override
    {
        // Rows type into the memo, and one that fails midway can leave it modified; the mark is
        // cleared before the form is destroyed.
        form->Memo1->SetModified(false);
        form.reset();
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form->Memo1, key, modifiers);
    }

    std::unique_ptr<TfrmMain> form;
};

// The rows share one form and run in order, each starting from the document the last one left.
// "Save" sets up no answer to a dialog because the "Save As" before it has already named copy.txt.
TEST_F(KeepsNothingTest, NoCommandLeavesAFileInTheHome)
{
    const QString document = home.Documents() + QStringLiteral("/note.txt");
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("first line\r\n");
    file.close();
    const struct Row {
        const char* name;
        std::function<void()> run;
    } rows[] = {
        {"Open, cancelled", [this] { CloseWithEsc(); Key(Qt::Key_O, Qt::ControlModifier); }},
        {"Open of a file",
         [&] {
             ChooseFile(document);
             Key(Qt::Key_O, Qt::ControlModifier);
             EXPECT_EQ(form->Memo1->Text(), u"first line\r\n");
         }},
        {"Save As, cancelled",
         [this] { CloseWithEsc(); Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"Save As of a file",
         [&] {
             // Typing first makes the text modified, so the check of Modified() below shows that
             // the save cleared it.
             Key(Qt::Key_X);
             ChooseFile(home.Documents() + QStringLiteral("/copy.txt"));
             Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
             EXPECT_TRUE(QFile::exists(home.Documents() + QStringLiteral("/copy.txt")));
             EXPECT_FALSE(form->Memo1->Modified());
         }},
        {"Save", [this] { Key(Qt::Key_Y); Key(Qt::Key_S, Qt::ControlModifier); }},
        {"Font", [this] { CloseWithEsc(); form->DialogFontEdit1->Execute(); }},
        {"Print", [this] { CloseWithEsc(); Key(Qt::Key_P, Qt::ControlModifier); }},
        {"Find",
         [this] {
             // Find is not handled through WhenModal: the key click returns with its window still
             // open, so the row waits for it and closes it directly.
             Key(Qt::Key_F, Qt::ControlModifier);
             QDialog* find = form->SearchFind1->Dialog.Window();
             ASSERT_TRUE(find);
             ASSERT_TRUE(QTest::qWaitForWindowActive(find));
             QTest::keyClick(find, Qt::Key_Escape);
             EXPECT_FALSE(find->isVisible());
         }},
        {"About", [this] { CloseWithEsc(); form->About1->Click(); }},
        {"New", [this] { form->New1->Click(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row before may have left another window active, and the shortcuts need the form
        // active with the focus in the memo.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->Memo1->setFocus();
        row.run();
        EXPECT_EQ(home.Held(), "");
    }
    form->close();
    EXPECT_EQ(home.Held(), "") << "after the window closed";
}

} // namespace
