// Opening, saving, New and the close question, on real files in a scratch folder.
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "Dialogs.h"
#include "Encoding.h"
#include "FileFaults.h"
#include "Files.h"
#include "FormFixture.h"
#include "Unicode.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Adds a scratch folder to the form fixture and runs the file commands so that a thrown error
// becomes a string the test can compare. An empty string stands for success.
class FileFormTest : public FormTest {
protected:
    // Builds the path only; the file need not exist, which the tests for missing files rely on.
    QString Path(const QString& name) const { return dir.filePath(name); }

    // Creates the file or replaces its whole content, and returns the path so that a test can
    // write and name a file in one step. The bytes go in unchanged, with no line break conversion.
    QString Write(const QString& name, const Bytes& bytes) const
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return Path(name);
    }

    // A file that cannot be opened reads as empty, so this cannot tell a missing file from an
    // empty one. Where that matters the tests ask QFile::exists.
    static Bytes Read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray data = file.readAll();
        return Bytes(data.begin(), data.end());
    }

    // Opens through the open dialog; returns the error message, empty on success.
    std::string Open(const QString& path)
    {
        // The answer has to be queued before the command runs, because the command asks for the
        // file while it executes.
        dialogs->ScriptOpenFile(path);
        try {
            // Executed directly, the command lets its exception through to this handler. The same
            // kind of failure reached by a key press ends in a message box instead, which those
            // tests must script.
            form->FileOpen1->Execute();
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    }

    // Runs any command the way Open() runs the open command. Only exceptions derived from
    // std::exception are turned into text; others go on and fail the test.
    std::string Attempt(const std::function<void()>& command)
    {
        try {
            command();
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    }

    // The expected status text, spaces included, since it is compared as a whole. Line and column
    // count from 1: Status(2, 1, "UTF-8") is the caret at the start of the second line.
    static QString Status(int line, int column, const char* name)
    {
        return QStringLiteral("  Řádek %1, Sloupec %2          |    %3")
            .arg(line)
            .arg(column)
            .arg(QString::fromUtf8(name));
    }

    // Removed with everything in it when the fixture is destroyed, so each test starts with an
    // empty folder.
    QTemporaryDir dir;
};

// The bytes on disk and what the editor has to show for them. The text uses CR LF breaks, and the
// caret counts UTF-16 units from 0 while the status line counts from 1.
struct LoadCase {
    const char* label;
    Bytes bytes;
    std::u16string text;
    long long caret;
    int statusLine;
    const char* encodingName;
};

TEST_F(FileFormTest, LoadsEachKindOfFile)
{
    const LoadCase cases[] = {
        {"empty", {}, u"", 0, 1, "UTF-8"},
        {"ascii", {'a', 'b', '\r', '\n', 'c', 'd'}, u"ab\r\ncd\r\n", 8, 3, "UTF-8"},
        {"only the UTF-8 mark: empty, as an empty file is", {0xEF, 0xBB, 0xBF}, u"", 0, 1, "UTF-8 (BOM)"},
        {"only the UTF-16 LE mark", {0xFF, 0xFE}, u"", 0, 1, "UTF-16 LE"},
        {"LF without final break", {'a', '\n', 'b'}, u"a\r\nb\r\n", 6, 3, "UTF-8"},
        {"UTF-32 LE mark", {0xFF, 0xFE, 0x00, 0x00}, u"", 0, 1, "UTF-16 LE"},
        {"UTF-32 BE mark", {0x00, 0x00, 0xFE, 0xFF}, u"", 0, 1, "ANSI"},
        {"odd-length UTF-16", {0xFF, 0xFE, 0x41, 0x00, 0x42}, u"A\r\n", 3, 2, "UTF-16 LE"},
        {"UTF-16 BE", {0xFE, 0xFF, 0x01, 0x0D, 0x00, 0x0A, 0x00, 0x62}, u"č\r\nb\r\n", 6, 3, "UTF-16 BE"},
        {"ANSI that looks like UTF-8", {0xE8, 0x61, 0x6A}, u"čaj\r\n", 5, 2, "ANSI"},
        {"UTF-8 with mark", {0xEF, 0xBB, 0xBF, 0xC5, 0x99, '\n'}, u"ř\r\n", 3, 2, "UTF-8 (BOM)"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case overwrites the same file and loads into the same form, so a flag or text left
        // by the previous case would show up in the checks below.
        const QString path = Write(QStringLiteral("file.txt"), c.bytes);
        ASSERT_EQ(Open(path), "");
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(memo()->SelStart(), c.caret);
        // The column is 1 in every case because the caret goes to the end and each text is empty
        // or ends in a break.
        EXPECT_EQ(status(), Status(c.statusLine, 1, c.encodingName));
        EXPECT_EQ(caption(), QStringLiteral("file.txt - Ardelka"));
        EXPECT_EQ(form->FFileName, path);
        EXPECT_FALSE(memo()->Modified());
        EXPECT_FALSE(memo()->CanUndo());
        // The flag stands for the UTF-8 mark alone; the UTF-16 files have a mark too and leave it
        // false.
        EXPECT_EQ(form->FHasBOM, std::string(c.encodingName) == "UTF-8 (BOM)");
    }
}

TEST_F(FileFormTest, FailedLoadOfAnExistingFileBringsTheEarlierDocumentBack)
{
    const QString good = Write(QStringLiteral("good.txt"), {'o', 'k'});
    ASSERT_EQ(Open(good), "");
    Type("!");
    const QString folder = Path(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString fifo = Path(QStringLiteral("fifo"));
    // Opening a FIFO without a writer for plain blocking reading waits until one comes, so a load
    // that did so would hang here instead of failing.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // The mark fixes the encoding as UTF-8, and 0x80 cannot start a character. Unlike the unmarked
    // ANSI file above, this one is an error and is not read as another encoding.
    const QString broken = Write(QStringLiteral("broken.txt"), {0xEF, 0xBB, 0xBF, 'a', 0x80});

    // The three loads fail at different points: the first while its bytes are decoded, the other
    // two because the path is not a regular file.
    const std::pair<QString, std::string> failures[] = {
        {broken, ardelka::kNoMappingMessage},
        {folder, "Cannot open file \"" + folder.toStdString() + "\". Is a directory"},
        {fifo, "Cannot open file \"" + fifo.toStdString() + "\"."},
    };
    for (const auto& [path, message] : failures) {
        SCOPED_TRACE(path.toStdString());
        const std::string error = Open(path);
        // Compares only the beginning, as the expected text for the FIFO leaves open which reason
        // follows.
        EXPECT_EQ(error.substr(0, message.size()), message);
        // The name is kept in three places, the form and both dialogs, and all have to go back
        // together; otherwise the next dialog would start from the file that failed.
        EXPECT_EQ(form->FFileName, good);
        EXPECT_EQ(form->FileOpen1->Dialog.FileName, good);
        EXPECT_EQ(form->FileSaveAs1->Dialog.FileName, good);
        EXPECT_EQ(caption(), QStringLiteral("* good.txt - Ardelka"));
        EXPECT_EQ(form->FEncoding, ardelka::TEncoding::UTF8());
        EXPECT_FALSE(form->FHasBOM);
        EXPECT_EQ(text(), u"ok\r\n!");
        EXPECT_TRUE(memo()->Modified());
        EXPECT_EQ(status(), Status(2, 2, "UTF-8"));
    }
}

TEST_F(FileFormTest, MissingFileStartsANewDocumentOfThatName)
{
    const QString path = Path(QStringLiteral("new.txt"));
    // The error is reported as for any failed load, yet here the earlier document is not restored:
    // the checks below find the new name in place.
    EXPECT_EQ(Open(path), "Cannot open file \"" + path.toStdString() + "\". No such file or directory");
    EXPECT_EQ(form->FFileName, path);
    EXPECT_EQ(caption(), QStringLiteral("new.txt - Ardelka"));
    // "Neznámé" is what the status shows while FEncoding is null.
    EXPECT_EQ(status(), Status(1, 1, "Neznámé"));
    EXPECT_FALSE(form->FLoading);

    Type("x");
    // Nothing adds a final break on saving: the typed "x" is written as that one byte.
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Read(path), (Bytes{'x'})) << "an unset encoding saves as ANSI";
    EXPECT_EQ(caption(), QStringLiteral("new.txt - Ardelka"));
    // Saving does not settle the encoding; it stays unset although the file now exists.
    EXPECT_EQ(form->FEncoding, nullptr);
}

TEST_F(FileFormTest, MissingCommandLineFileShowsItsErrorBeforeTheWindow)
{
    // The fixture's own form has to go first so that Create() can start one with other arguments.
    form.reset();
    const QString path = Path(QStringLiteral("absent.txt"));
    // With false the window is not shown yet. The load belongs to showing it, so the answer for
    // its error box can still be scripted in between.
    Create({path}, false);
    dialogs->ScriptMessageBox(TModalResult::Ok);
    form->ShowForm();
    ASSERT_EQ(dialogs->History().size(), 1u);
    // The box ends the text with a period, which the exception text in the test above does not
    // have.
    EXPECT_EQ(dialogs->History()[0].text, "Cannot open file \"" + path + "\". No such file or directory.");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(caption(), QStringLiteral("absent.txt - Ardelka"));
    EXPECT_EQ(status(), Status(1, 1, "Neznámé"));
}

TEST_F(FileFormTest, CommandLineFileOpensWhenShown)
{
    form.reset();
    const QString path = Write(QStringLiteral("start.txt"), {'a', '\n'});
    Create({path});
    EXPECT_EQ(caption(), QStringLiteral("start.txt - Ardelka"));
    EXPECT_EQ(text(), u"a\r\n");
    EXPECT_EQ(status(), Status(2, 1, "UTF-8"));
    form.reset();
    // The first argument is a file that opens by itself, so the untitled document must come from
    // the number of arguments.
    Create({path, path});
    EXPECT_EQ(caption(), QStringLiteral("Bez názvu - Ardelka")) << "two arguments open nothing";
}

// The program begins to load the file it was started with before it builds the window:
// the window opens what that load found and reads the file no second time. A load
// begun ahead of another file is not taken for it.
TEST_F(FileFormTest, TheCommandLineFileLoadedAheadIsReadOnce)
{
    form.reset();
    const QString path = Write(QStringLiteral("start.txt"), {'a', '\n'});
    const QString other = Write(QStringLiteral("other.txt"), {'b', '\n'});
    ardelka::fixtures::FileFaults faults;
    // Atomic because the hook may be called on a thread other than the test's.
    std::atomic<int> reads{0};
    faults.SetHook([&](ardelka::fixtures::FileCall call) {
        if (call == ardelka::fixtures::FileCall::Read)
            ++reads;
    });
    const auto ahead = [](const QString& name) { return std::make_unique<ardelka::TextFileLoad>(ToU16(name)); };

    // The run without a load ahead gives the number to compare with. It is measured rather than
    // written down, as it depends on how the loader splits its reads.
    Create({path});
    // Reads the count and sets it back to 0 in one step, ready for the next run.
    const int once = reads.exchange(0);
    // With a count of 0 the comparisons below would hold without showing anything.
    ASSERT_GT(once, 0);
    form.reset();
    Create({path}, true, ahead(path));
    EXPECT_EQ(text(), u"a\r\n");
    EXPECT_EQ(caption(), QStringLiteral("start.txt - Ardelka"));
    EXPECT_EQ(status(), Status(2, 1, "UTF-8"));
    // The load ahead accounts for all the reads of one run; had the window read the file again,
    // the count would be higher.
    EXPECT_EQ(reads.exchange(0), once);

    // The load ahead is for another file, so the window has to drop its result and read its own
    // argument.
    form.reset();
    Create({path}, true, ahead(other));
    EXPECT_EQ(text(), u"a\r\n");
    EXPECT_EQ(caption(), QStringLiteral("start.txt - Ardelka"));
    // Both files are two bytes long and take the same number of reads, so one read of each makes
    // twice the baseline.
    EXPECT_EQ(reads.exchange(0), 2 * once) << "each file read once";
    // The hook refers to the local counter, which is declared after the faults object and so is
    // destroyed before it.
    faults.SetHook({});
}

// The first status comes from the load that the show event runs: the editor must
// already wrap at the width the window shows, or a line that fits would count as
// several rows until the first key release.
TEST_F(FileFormTest, CommandLineFileStatusIsTheOneAKeyReleaseShows)
{
    // The expected line is the one after the text, since the load adds a final break and puts the
    // caret behind it: one line of text gives 2, two lines give 3. A line wrapped too narrowly
    // would raise the number.
    struct Case {
        const char* label;
        const char* content;
        int line;
    };
    const Case cases[] = {
        {"one short line", "hello world again", 2},
        {"words", "abcdefghij klmnopqrst uvwxyz abcdefghij", 2},
        {"two Czech lines", "Příliš žluťoučký kůň\núpěl ďábelské ódy", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        form.reset();
        const std::string content = c.content;
        const QString path = Write(QStringLiteral("start.txt"), Bytes(content.begin(), content.end()));
        // The window stays hidden so that ShowForm() below is what runs the load.
        Create({path}, false);
        form->ShowForm(); // as the program starts: the load runs in the show event
        // Taken before the test waits for the window, so it is the status as the show event left
        // it.
        const QString first = status();
        EXPECT_EQ(first, Status(c.line, 1, "UTF-8"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The release of Shift changes neither text nor caret but makes the form work out its
        // status again. It is sent straight to the editor, so the test does not depend on the
        // focus.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        QApplication::sendEvent(memo(), &release);
        EXPECT_EQ(status(), first);
    }
}

// One file in three states. Save and Save As have separate results because they treat a missing
// UTF-8 mark differently.
struct RoundTrip {
    const char* label;
    Bytes original;
    Bytes saved;   // by Save
    Bytes savedAs; // by Save As
};

TEST_F(FileFormTest, SavesBackInTheEncodingItCameIn)
{
    // In the UTF-8 row the load turns LF into CR LF and adds the final break. Save then writes no
    // mark, as the file had none, while Save As puts EF BB BF in front. The empty row differs in
    // the same way; in the other rows both commands write the same bytes.
    const RoundTrip cases[] = {
        {"UTF-8",
         {'a', '\n', 0xC4, 0x8D},
         {'a', '\r', '\n', 0xC4, 0x8D, '\r', '\n'},
         {0xEF, 0xBB, 0xBF, 'a', '\r', '\n', 0xC4, 0x8D, '\r', '\n'}},
        {"UTF-8 with mark",
         {0xEF, 0xBB, 0xBF, 'a'},
         {0xEF, 0xBB, 0xBF, 'a', '\r', '\n'},
         {0xEF, 0xBB, 0xBF, 'a', '\r', '\n'}},
        {"UTF-16 LE",
         {0xFF, 0xFE, 'a', 0},
         {0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0},
         {0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0}},
        {"UTF-16 BE",
         {0xFE, 0xFF, 0, 'a'},
         {0xFE, 0xFF, 0, 'a', 0, '\r', 0, '\n'},
         {0xFE, 0xFF, 0, 'a', 0, '\r', 0, '\n'}},
        {"ANSI", {0xE8, 0x61, 0x6A}, {0xE8, 0x61, 0x6A, '\r', '\n'}, {0xE8, 0x61, 0x6A, '\r', '\n'}},
        {"empty", {}, {}, {0xEF, 0xBB, 0xBF}},
        // Empty after the mark: saved as the empty file of that encoding, no break added.
        {"only the UTF-8 mark", {0xEF, 0xBB, 0xBF}, {0xEF, 0xBB, 0xBF}, {0xEF, 0xBB, 0xBF}},
        {"only the UTF-16 LE mark", {0xFF, 0xFE}, {0xFF, 0xFE}, {0xFF, 0xFE}},
        {"only the UTF-16 BE mark", {0xFE, 0xFF}, {0xFE, 0xFF}, {0xFE, 0xFF}},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = Write(QStringLiteral("doc.txt"), c.original);
        ASSERT_EQ(Open(path), "");
        // Save comes first, so Save As starts from a document that has been saved once already.
        ASSERT_EQ(Attempt([&] { form->FileSave->Execute(); }), "");
        EXPECT_EQ(Read(path), c.saved);
        const QString other = Path(QStringLiteral("other.txt"));
        dialogs->ScriptSaveFile(other);
        ASSERT_EQ(Attempt([&] { form->FileSaveAs1->Execute(); }), "");
        EXPECT_EQ(Read(other), c.savedAs);
        EXPECT_EQ(caption(), QStringLiteral("other.txt - Ardelka"));
        // Save As leaves the mark flag alone: the next Save writes as loaded again.
        ASSERT_EQ(Attempt([&] { form->FileSave->Execute(); }), "");
        // In the UTF-8 and empty rows this takes away the three mark bytes that Save As had just
        // written to this same file.
        EXPECT_EQ(Read(other), c.saved);
    }
}

// U+2029 and the noncharacters U+FDD0 and U+FDD1 are characters of the text like any
// other: an editor on Qt's document took them for block breaks, so that opening and
// saving such a file changed it.
TEST_F(FileFormTest, SeparatorLikeCharactersOpenAndSaveUnchanged)
{
    // E2 80 A9 is U+2029 in UTF-8, and EF B7 90 and EF B7 91 are U+FDD0 and U+FDD1. Both files
    // already use CR LF and end in a break, so the load has nothing to convert or add and the
    // saved bytes must equal the original.
    const struct {
        const char* label;
        Bytes bytes;
        std::u16string text;
    } cases[] = {
        {"UTF-8",
         {'a', 0xE2, 0x80, 0xA9, 'b', 0xEF, 0xB7, 0x90, 0xEF, 0xB7, 0x91, 'c', '\r', '\n', 0xE2, 0x80, 0xA9, '\r',
          '\n'},
         u"a\u2029b\uFDD0\uFDD1c\r\n\u2029\r\n"},
        {"UTF-16 LE",
         {0xFF, 0xFE, 0x29, 0x20, 0xD0, 0xFD, '\r', 0, '\n', 0, 0xD1, 0xFD, '\r', 0, '\n', 0},
         u"\u2029\uFDD0\r\n\uFDD1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = Write(QStringLiteral("separators.txt"), c.bytes);
        ASSERT_EQ(Open(path), "");
        EXPECT_EQ(text(), c.text);
        memo()->SetWordWrap(false); // lines, not displayed rows: two, and the empty one after the last break
        EXPECT_EQ(memo()->LineIndex(2), static_cast<long long>(c.text.size()));
        // A separator taken for a break would make a fourth line, and this would return its start
        // instead of -1.
        EXPECT_EQ(memo()->LineIndex(3), -1);
        // The next case uses the same editor, so wrapping is put back.
        memo()->SetWordWrap(true);
        ASSERT_EQ(Attempt([&] { form->FileSave->Execute(); }), "");
        EXPECT_EQ(Read(path), c.bytes);
    }
}

TEST_F(FileFormTest, SaveClearsTheMarkerAndSaveFailureKeepsEverything)
{
    const QString path = Write(QStringLiteral("keep.txt"), {'o', 'l', 'd'});
    ASSERT_EQ(Open(path), "");
    Type("!");
    // Takes away the write permission but leaves reading, so the test can still check the content
    // after the failed save.
    ASSERT_EQ(chmod(path.toLocal8Bit().constData(), 0444), 0);
    // The save is started by a key, so its error arrives as a message box and needs an answer.
    dialogs->ScriptMessageBox(TModalResult::Ok);
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs->History().back().kind, "MessageBox");
    EXPECT_EQ(dialogs->History().back().text, "Cannot create file \"" + path + "\". Permission denied.");
    EXPECT_EQ(Read(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(memo()->Modified());
    EXPECT_EQ(caption(), QStringLiteral("* keep.txt - Ardelka"));

    // With the permission back, the same document can be saved without being loaded again, which
    // shows that the failure lost nothing.
    ASSERT_EQ(chmod(path.toLocal8Bit().constData(), 0644), 0);
    Key(Qt::Key_S, Qt::ControlModifier);
    // The break after "old" came with the load; the "!" typed behind it gets none.
    EXPECT_EQ(Read(path), (Bytes{'o', 'l', 'd', '\r', '\n', '!'}));
    EXPECT_FALSE(memo()->Modified());
    EXPECT_EQ(caption(), QStringLiteral("keep.txt - Ardelka"));
}

// The file's folder, in a shared sticky folder, is swapped for another user's link to a
// folder only root may write while the document is open: Save writes nothing through
// it, says why, and the document stays unsaved.
TEST_F(FileFormTest, SaveThroughAStrangersLinkInASharedFolderIsRefused)
{
    // Only root may give a link to another user, so without root the situation cannot be set up.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a link another owner needs root";
    // Any user id other than that of the process serves here.
    constexpr uid_t kStranger = 4321;
    const QByteArray shared = QFile::encodeName(Path(QStringLiteral("shared")));
    const QByteArray rootOnly = QFile::encodeName(Path(QStringLiteral("root-only")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("shared/sub")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("root-only")));
    // The leading 1 is the sticky bit: everybody may create entries in the folder, as in a shared
    // temporary folder.
    ASSERT_EQ(chmod(shared.constData(), 01777), 0);
    ASSERT_EQ(chmod(rootOnly.constData(), 0700), 0);
    const QString path = Write(QStringLiteral("shared/sub/secret.txt"), {'o', 'l', 'd'});
    // Opened before the swap, while the path still leads to the real folder. Opened later it would
    // already go through the link.
    ASSERT_EQ(Open(path), "");
    Type("!");
    // The folder is moved away and the link takes its name, so the path the document holds now
    // ends in the folder reserved for root.
    ASSERT_EQ(rename((shared + "/sub").constData(), (shared + "/away").constData()), 0);
    ASSERT_EQ(symlink(rootOnly.constData(), (shared + "/sub").constData()), 0);
    // lchown changes the owner of the link itself, where chown would follow it and change the
    // target. That other owner is what the refusal depends on.
    ASSERT_EQ(lchown((shared + "/sub").constData(), kStranger, kStranger), 0);
    dialogs->ScriptMessageBox(TModalResult::Ok);
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs->History().back().kind, "MessageBox");
    EXPECT_EQ(dialogs->History().back().text, "Cannot create file \"" + path + "\". Permission denied.");
    // Hidden files are listed too, so a temporary file left there under a name with a leading dot
    // would be noticed.
    EXPECT_TRUE(QDir(QString::fromLocal8Bit(rootOnly)).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The real file is still there under the moved folder and has its old content.
    EXPECT_EQ(Read(Path(QStringLiteral("shared/away/secret.txt"))), (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(memo()->Modified());
    EXPECT_EQ(caption(), QStringLiteral("* secret.txt - Ardelka"));
}

TEST_F(FileFormTest, FullDiskLeavesTheFileAndTheMarker)
{
    const QString path = Write(QStringLiteral("full.txt"), {'o', 'l', 'd'});
    ASSERT_EQ(Open(path), "");
    Type("!");
    ardelka::fixtures::FileFaults faults;
    // Makes writing fail with ENOSPC, as on a full disk, without having to fill one.
    faults.Inject(ardelka::fixtures::FileCall::Write, 1, ENOSPC);
    const std::string error = Attempt([&] { form->FileSave->Execute(); });
    EXPECT_TRUE(faults.Clear());
    EXPECT_EQ(error, "Stream write error: No space left on device");
    // The old content survives although the save had begun, so the document's own file cannot have
    // been cut short before the new text was written.
    EXPECT_EQ(Read(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(memo()->Modified());
    EXPECT_EQ(caption(), QStringLiteral("* full.txt - Ardelka"));
    // Includes hidden files because the temporary files of a save begin with a dot, as the names
    // in the test about interrupted saves show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"full.txt"})
        << "no temporary file is left behind";
}

TEST_F(FileFormTest, SaveAsIntoAMissingFolderFailsAfterTakingTheName)
{
    Type("abc");
    // The folder "missing" is not created, so the name is accepted by the dialog but cannot be
    // written.
    const QString path = Path(QStringLiteral("missing/x.txt"));
    dialogs->ScriptSaveFile(path);
    const std::string error = Attempt([&] { form->FileSaveAs1->Execute(); });
    // A result of 0 from rfind with start 0 means the error begins with this text; the reason
    // behind it is left open.
    EXPECT_EQ(error.rfind("Cannot create file \"" + path.toStdString() + "\". ", 0), 0u) << error;
    // Save As takes over the name before it writes and does not put the old one back when the
    // write fails.
    EXPECT_EQ(form->FFileName, path);
    EXPECT_EQ(form->FEncoding, ardelka::TEncoding::ANSI());
    EXPECT_TRUE(memo()->Modified());
    // The caption says what is true: the document is still unsaved.
    EXPECT_EQ(caption(), QStringLiteral("* x.txt - Ardelka"));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(FileFormTest, AsksBeforeAnsiLosesCharacters)
{
    // New sets the encoding to ANSI, which is what makes the second letter below a problem.
    form->New1->Click();
    // The first letter is in the code page as the byte 0xE8. The Cyrillic one is not, so it is the
    // one to be lost.
    Type(QStringLiteral("č Ж"));
    const QString path = Path(QStringLiteral("ansi.txt"));

    dialogs->ScriptSaveFile(path);
    // The answers are used in the order of the commands' questions: first the file name, then the
    // warning.
    dialogs->ScriptMessageBox(TModalResult::No);
    form->FileSaveAs1->Execute();
    const auto& asked = dialogs->History().back();
    EXPECT_EQ(asked.icon, TMsgIcon::Warning);
    EXPECT_EQ(asked.buttons, TMsgButtons::YesNo);
    EXPECT_EQ(asked.caption, TApplication::Instance()->Title());
    EXPECT_EQ(asked.text,
              QStringLiteral("Dokument obsahuje znaky, které v kódování ANSI nelze uložit. V souboru "
                             "budou nahrazeny jinými znaky. Chcete přesto uložit?"));
    // With No not even an empty file is created, and the document still counts as changed.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(memo()->Modified());

    dialogs->ScriptSaveFile(path);
    dialogs->ScriptMessageBox(TModalResult::Yes);
    form->FileSaveAs1->Execute();
    // The letter outside the code page becomes "?". No break is added, as the text was typed and
    // not loaded.
    EXPECT_EQ(Read(path), (Bytes{0xE8, ' ', '?'}));
    EXPECT_FALSE(memo()->Modified());

    // Characters the code page holds need no question.
    memo()->SelectAll();
    Type(QStringLiteral("čaj"));
    // Emptied so that the check after the save sees only questions asked by that save.
    dialogs->ClearHistory();
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(dialogs->History().empty());
    EXPECT_EQ(Read(path), (Bytes{0xE8, 'a', 'j'}));
}

TEST_F(FileFormTest, NewDropsEditsWithoutAsking)
{
    Type("draft");
    memo()->SetSel(0, 0);
    // A real key, unlike SetSel, lets the form bring its status up to date for the caret at the
    // start before it is remembered.
    Key(Qt::Key_Home);
    const QString before = status();
    form->New1->Click();
    EXPECT_TRUE(dialogs->History().empty());
    EXPECT_TRUE(memo()->IsEmpty());
    EXPECT_FALSE(memo()->CanUndo());
    EXPECT_EQ(caption(), QStringLiteral("Bez názvu - Ardelka"));
    EXPECT_EQ(status(), before) << "the status waits for the next release";
    EXPECT_EQ(form->FEncoding, ardelka::TEncoding::ANSI());
    // The release of this key is what refreshes the status; the key itself changes nothing in the
    // text.
    Key(Qt::Key_Shift);
    EXPECT_EQ(status(), Status(1, 1, "ANSI"));
    // No answer is scripted: the emptied document counts as unchanged and closes at once.
    EXPECT_TRUE(form->close()) << "nothing to ask after New";
}

TEST_F(FileFormTest, CloseQuestionPaths)
{
    const QString path = Write(QStringLiteral("c.txt"), {'x'});
    // One way through the close question: whether the document has a file, which button is
    // pressed, and what must have happened to window and file afterwards.
    struct Route {
        const char* label;
        bool named;
        TModalResult answer;
        // The outer value tells whether the save dialog comes up at all, the inner one what it
        // answers. An outer value holding an empty inner one is a cancelled dialog.
        std::optional<std::optional<QString>> saveDialog; // asked, and with what answer
        bool closes;
        Bytes onDisk;
    };
    const QString newName = Path(QStringLiteral("new.txt"));
    // Where the document has a file, the load turns "x" into "x" and a break, and the typed "y"
    // follows: Yes writes those four bytes. An untitled document holds the "y" alone.
    const Route routes[] = {
        {"cancel", true, TModalResult::Cancel, std::nullopt, false, {'x'}},
        {"no", true, TModalResult::No, std::nullopt, true, {'x'}},
        {"yes with a name", true, TModalResult::Yes, std::nullopt, true, {'x', '\r', '\n', 'y'}},
        {"yes untitled, dialog cancelled", false, TModalResult::Yes, std::optional<QString>(), false, {}},
        {"yes untitled, name accepted", false, TModalResult::Yes, std::optional<QString>(newName), true, {'y'}},
    };
    for (const Route& p : routes) {
        SCOPED_TRACE(p.label);
        // Some routes close the window, so each begins with a form of its own.
        form.reset();
        // The route that saves changes this file, so it is written afresh each time; the possible
        // new file is removed for the same reason.
        Write(QStringLiteral("c.txt"), {'x'});
        QFile::remove(newName);
        Create({});
        if (p.named) {
            ASSERT_EQ(Open(path), "");
        }
        Type("y");
        // Open() has left its dialog in the history. Without this the first entry checked below
        // would not be the close question.
        dialogs->ClearHistory();
        dialogs->ScriptMessageBox(p.answer);
        if (p.saveDialog)
            dialogs->ScriptSaveFile(*p.saveDialog);
        // close() tells whether the window accepted closing, and refuses it for Cancel and for a
        // cancelled save dialog.
        EXPECT_EQ(form->close(), p.closes);
        ASSERT_FALSE(dialogs->History().empty());
        EXPECT_EQ(dialogs->History()[0].caption, "Uložit změny");
        EXPECT_EQ(dialogs->History()[0].text, "Soubor byl změněn. Chcete uložit změny?");
        EXPECT_EQ(dialogs->History()[0].icon, TMsgIcon::Question);
        EXPECT_EQ(dialogs->History()[0].buttons, TMsgButtons::YesNoCancel);
        // Holds only if each scripted answer was asked for, so a save dialog that failed to come
        // up is noticed.
        EXPECT_TRUE(dialogs->AllUsed());
        EXPECT_EQ(form->isVisible(), !p.closes);
        if (p.named) {
            // After a cancelled save dialog there is no name and so no file to look at; that route
            // checks nothing on disk.
            EXPECT_EQ(Read(path), p.onDisk);
        } else if (p.saveDialog && *p.saveDialog) {
            EXPECT_EQ(Read(newName), p.onDisk);
        }
    }
}

// Closing saves first and closes only when that worked. An error during the save is shown in a box
// and keeps the window open, so the edit is not lost with it.
TEST_F(FileFormTest, FailingSaveFromTheCloseQuestionKeepsTheWindow)
{
    const QString path = Write(QStringLiteral("ro.txt"), {'x'});
    ASSERT_EQ(Open(path), "");
    Type("y");
    ASSERT_EQ(chmod(path.toLocal8Bit().constData(), 0444), 0);
    // The answer to the close question; the next one is for the error that the save then raises.
    dialogs->ScriptMessageBox(TModalResult::Yes);
    dialogs->ScriptMessageBox(TModalResult::Ok); // the error box
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(dialogs->History().back().icon, TMsgIcon::Error);
    EXPECT_TRUE(memo()->Modified());
    EXPECT_EQ(Read(path), (Bytes{'x'}));
}

// ---- Loads that drop characters ----

const QString kDroppedQuestion = QStringLiteral(
    "Soubor obsahoval znaky, které editor nedokáže zobrazit, a ty byly při otevření vynechány. Uložením budou "
    "ze souboru odstraněny. Chcete přesto uložit?");
// A NUL takes the rest of its line: the question says so.
const QString kNulQuestion = QStringLiteral(
    "Soubor obsahoval znaky NUL. Text za nimi až do konce řádku nebyl při otevření načten a uložením bude ze "
    "souboru odstraněn. Chcete přesto uložit?");

// Adds the check for the question asked when a file would lose the characters its load left out.
// The form remembers such a file in FDroppedFrom.
class DroppedFormTest : public FileFormTest {
protected:
    // True when the last dialog shown was the question about dropped characters, in
    // the words for a NUL when nul is true.
    bool AskedAboutDropped(bool nul = true) const
    {
        // back() on an empty list is undefined, so having no dialog at all is answered first.
        if (dialogs->History().empty())
            return false;
        const auto& asked = dialogs->History().back();
        EXPECT_EQ(asked.caption, TApplication::Instance()->Title());
        EXPECT_EQ(asked.icon, TMsgIcon::Warning);
        EXPECT_EQ(asked.buttons, TMsgButtons::YesNo);
        // The text is compared with one wording only, so a question in the other wording counts as
        // not asked.
        return asked.kind == "MessageBox" && asked.text == (nul ? kNulQuestion : kDroppedQuestion);
    }
};

// A file whose load leaves something out, with the bytes a confirmed Save writes and the wording
// the question must use.
struct DroppedCase {
    const char* label;
    Bytes original;
    Bytes saved; // what Save writes when the answer is Yes
    bool nul;    // the drop was the rest of a line after a NUL
};

// The odd last byte is half a UTF-16 unit and is left out; the remaining "a" gets its break as any
// loaded text does. The three rows with a NUL are saved without a final break. Where both kinds of
// loss occur, the wording for the NUL is used.
const DroppedCase kDroppedCases[] = {
    // The cut line loses its break too: the next line follows it.
    {"a NUL cuts its line",
     {'a', 'b', 'c', 0, 'd', 'e', 'f', '\r', '\n', 'g', 'h', 'i', '\r', '\n'},
     {'a', 'b', 'c', '\r', '\n', 'g', 'h', 'i'},
     true},
    {"a NUL in UTF-16", {0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0}, {0xFF, 0xFE, 'a', 0}, true},
    {"an odd last byte of UTF-16", {0xFE, 0xFF, 0, 'a', 'b'}, {0xFE, 0xFF, 0, 'a', 0, '\r', 0, '\n'}, false},
    {"a NUL and an odd last byte", {0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0, 'c'}, {0xFF, 0xFE, 'a', 0}, true},
};

TEST_F(DroppedFormTest, SaveOntoTheFileAsksFirstAndNoWritesNothing)
{
    for (const DroppedCase& c : kDroppedCases) {
        SCOPED_TRACE(c.label);
        const QString path = Write(QStringLiteral("dropped.txt"), c.original);
        ASSERT_EQ(Open(path), "");
        // The path is recorded by the load itself, before any save is tried.
        EXPECT_EQ(form->FDroppedFrom, path);

        // No: nothing written, and the question comes again.
        for (int round = 0; round < 2; ++round) {
            // Asked twice, because a No must not clear the record: otherwise the second Save would
            // write without a question.
            dialogs->ScriptMessageBox(TModalResult::No);
            // Declining is no error, so the command ends normally and returns no message.
            ASSERT_EQ(Attempt([&] { form->FileSave->Execute(); }), "");
            EXPECT_TRUE(AskedAboutDropped(c.nul));
            EXPECT_EQ(Read(path), c.original);
            EXPECT_FALSE(memo()->Modified());
        }
        // Through the close question: No to the drop keeps the window and the marker.
        Type("!");
        // Yes to saving the changes leads to the second question, about the dropped characters,
        // which gets the No.
        dialogs->ScriptMessageBox(TModalResult::Yes);
        dialogs->ScriptMessageBox(TModalResult::No);
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(AskedAboutDropped(c.nul));
        EXPECT_EQ(Read(path), c.original);
        EXPECT_TRUE(memo()->Modified()) << "the marker stays";
        EXPECT_EQ(caption(), QStringLiteral("* dropped.txt - Ardelka"));
        // Takes the typed "!" away again, so that the bytes saved next are those listed in the
        // case.
        Key(Qt::Key_Backspace);

        // Yes: written as the editor holds it; the file no longer holds what was dropped.
        dialogs->ScriptMessageBox(TModalResult::Yes);
        ASSERT_EQ(Attempt([&] { form->FileSave->Execute(); }), "");
        EXPECT_TRUE(AskedAboutDropped(c.nul));
        EXPECT_EQ(Read(path), c.saved);
        // The second Save runs with an empty history and no scripted answer: once the file has
        // been overwritten there is nothing left in it to lose.
        dialogs->ClearHistory();
        ASSERT_EQ(Attempt([&] { form->FileSave->Execute(); }), "");
        EXPECT_TRUE(dialogs->History().empty()) << "asked once";
        EXPECT_TRUE(dialogs->AllUsed());
    }
}

TEST_F(DroppedFormTest, SaveAsAsksOnlyOntoThatFile)
{
    const DroppedCase& c = kDroppedCases[0];
    const QString path = Write(QStringLiteral("dropped.txt"), c.original);
    // A hard link is a second name for the same file. Comparing paths as text would not find that
    // out, and saving through it would overwrite the original without a question.
    ASSERT_EQ(
        ::link(QFile::encodeName(path).constData(), QFile::encodeName(Path(QStringLiteral("link.txt"))).constData()),
        0);
    ASSERT_EQ(Open(path), "");

    // Onto the same file under another spelling, and through its second name.
    for (const QString& same : {Path(QStringLiteral("./sub/../dropped.txt")), Path(QStringLiteral("link.txt"))}) {
        SCOPED_TRACE(same.toStdString());
        // The first spelling goes through a folder "sub" that does not exist in this test, so it
        // leads to the file only after the path has been tidied up as text.
        dialogs->ScriptSaveFile(same);
        dialogs->ScriptMessageBox(TModalResult::No);
        ASSERT_EQ(Attempt([&] { form->FileSaveAs1->Execute(); }), "");
        EXPECT_TRUE(AskedAboutDropped());
        // The name is taken over only after the question is answered, unlike the write error
        // above, where Save As keeps the new name.
        EXPECT_EQ(form->FFileName, path) << "No changes nothing";
        EXPECT_EQ(Read(path), c.original);
    }

    // Elsewhere: no question; and Save there asks nothing either.
    const QString other = Path(QStringLiteral("other.txt"));
    dialogs->ClearHistory();
    dialogs->ScriptSaveFile(other);
    ASSERT_EQ(Attempt([&] { form->FileSaveAs1->Execute(); }), "");
    // The document now belongs to the other file, so this Save goes there and the record for the
    // first file does not matter.
    ASSERT_EQ(Attempt([&] { form->FileSave->Execute(); }), "");
    // The single entry is the dialog of Save As; neither command asked about dropped characters.
    EXPECT_EQ(dialogs->History().size(), 1u);
    // Save As wrote a mark here, and the Save after it wrote the file again without one, as the
    // original had none.
    EXPECT_EQ(Read(other), c.saved);
    EXPECT_EQ(Read(path), c.original);

    // Back onto the file that lost characters: asked again; Yes writes it (with the mark, as Save As does).
    dialogs->ScriptSaveFile(path);
    dialogs->ScriptMessageBox(TModalResult::Yes);
    ASSERT_EQ(Attempt([&] { form->FileSaveAs1->Execute(); }), "");
    EXPECT_TRUE(AskedAboutDropped());
    // The UTF-8 mark followed by the bytes Save would write.
    Bytes withMark{0xEF, 0xBB, 0xBF};
    withMark.insert(withMark.end(), c.saved.begin(), c.saved.end());
    EXPECT_EQ(Read(path), withMark);
    // After the Yes the file holds only what the editor holds, so the record is cleared.
    EXPECT_TRUE(form->FDroppedFrom.isEmpty());
    EXPECT_TRUE(dialogs->AllUsed());
}

TEST_F(DroppedFormTest, NewAndTheNextLoadForgetTheDrop)
{
    const QString dropped = Write(QStringLiteral("dropped.txt"), kDroppedCases[0].original);
    const QString clean = Write(QStringLiteral("clean.txt"), {'o', 'k'});
    // The two ways a document is replaced. Each must also clear the record, which belongs to the
    // document that is gone.
    const struct {
        const char* label;
        std::function<void()> after;
    } routes[] = {
        {"New", [&] { form->New1->Click(); }},
        {"the next load", [&] { ASSERT_EQ(Open(clean), ""); }},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.label);
        // The previous round saved over this file, so the NUL is put back before the next load.
        Write(QStringLiteral("dropped.txt"), kDroppedCases[0].original);
        ASSERT_EQ(Open(dropped), "");
        ASSERT_FALSE(form->FDroppedFrom.isEmpty());
        r.after();
        EXPECT_TRUE(form->FDroppedFrom.isEmpty());
        dialogs->ClearHistory();
        Type("new");
        // Saves onto the very file that lost characters, the one place where a record left behind
        // would still bring up the question.
        dialogs->ScriptSaveFile(dropped);
        ASSERT_EQ(Attempt([&] { form->FileSaveAs1->Execute(); }), "");
        EXPECT_TRUE(dialogs->History().size() == 1u && dialogs->History()[0].kind == "SaveFile");
        // Shows that the save really took place and that the missing question was not due to a
        // save that did nothing.
        EXPECT_NE(Read(dropped), kDroppedCases[0].original);
    }

    // A failed load leaves the earlier document, and its record, in place.
    Write(QStringLiteral("dropped.txt"), kDroppedCases[0].original);
    ASSERT_EQ(Open(dropped), "");
    ASSERT_TRUE(QDir().mkdir(Path(QStringLiteral("folder"))));
    // A folder cannot be loaded, so the document with the dropped characters stays open and a
    // later Save must still ask.
    EXPECT_NE(Open(Path(QStringLiteral("folder"))), "");
    EXPECT_EQ(form->FDroppedFrom, dropped);
}

TEST_F(DroppedFormTest, ACleanFileIsNeverAsked)
{
    // In the third file the first EF BB BF is the mark and the second is the character U+FEFF,
    // which stays in the text, so nothing is dropped.
    const struct {
        const char* label;
        Bytes bytes;
    } cleanFiles[] = {
        {"UTF-8", {'a', '\r', '\n', 'b'}},
        {"UTF-16 of even length", {0xFF, 0xFE, 'a', 0, '\n', 0}},
        {"a second mark, kept as a character", {0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 'x'}},
        {"empty", {}},
    };
    for (const auto& c : cleanFiles) {
        SCOPED_TRACE(c.label);
        const QString path = Write(QStringLiteral("clean.txt"), c.bytes);
        ASSERT_EQ(Open(path), "");
        EXPECT_TRUE(form->FDroppedFrom.isEmpty());
        // Takes the open dialog out of the history, so that the count at the end covers Save and
        // Save As only.
        dialogs->ClearHistory();
        ASSERT_EQ(Attempt([&] { form->FileSave->Execute(); }), "");
        dialogs->ScriptSaveFile(path);
        ASSERT_EQ(Attempt([&] { form->FileSaveAs1->Execute(); }), "");
        EXPECT_EQ(dialogs->History().size(), 1u) << "only the save dialog";
    }
}

// ---- Edits that come while a file is read or written ----

// A screen reader may still edit the text while the window waits for a load or a save
// (only input is held). Stops the work at its first read or write until such an edit
// has run on the window thread; each edit's effect is kept in `edited`.
class EditDuringWorkTest : public FileFormTest {
protected:
    // The hook holds a pointer to this fixture and reaches for the editor, so it is removed before
    // the base class does its own cleaning up.
    void TearDown() override
    {
        faults.SetHook({});
        FileFormTest::TearDown();
    }

    // Installs a hook that waits at the first file call of the given kind until an insertion has
    // run on the window's thread. This works only while the file work runs on a different thread:
    // on the window's own thread the queued insertion could not run, and the wait would end with
    // `ran` false.
    void EditAt(ardelka::fixtures::FileCall when, const QString& inserted)
    {
        // The flag lives inside the mutable lambda, so only the first matching call waits and the
        // later reads or writes pass at once.
        faults.SetHook([this, when, inserted, once = false](ardelka::fixtures::FileCall call) mutable {
            if (call != when || once)
                return;
            once = true;
            std::atomic<bool> done{false};
            // Queued, so the insertion runs from the event loop of the editor's thread and not on
            // the thread that does the file work.
            QMetaObject::invokeMethod(
                memo(),
                [&] {
                    // The accessibility interface is the way a screen reader edits. It does not
                    // pass through the keyboard and mouse input that is held during the work.
                    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(memo());
                    // Read before the insertion, so a refused edit can be traced to the editor
                    // being read-only at that moment.
                    readOnlyMeanwhile = accessible->state().readOnly;
                    accessible->editableTextInterface()->insertText(0, inserted);
                    // Taken right after the attempt, while the file call is still waiting; the
                    // text after the command would not show whether the edit got in.
                    textMeanwhile = memo()->Text();
                    // Set last, because it lets the waiting thread go on with the file.
                    done = true;
                },
                Qt::QueuedConnection);
            // Limits the wait, so an insertion that is not run makes the test fail instead of
            // hanging it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!done && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ran = done.load();
        });
    }

    ardelka::fixtures::FileFaults faults;
    // Written by the thread that does the file work and read by the test, hence atomic. It tells a
    // test whether the edit happened during the work at all; without it the other checks would
    // mean little.
    std::atomic<bool> ran{false};
    bool readOnlyMeanwhile = false;
    std::u16string textMeanwhile;
};

TEST_F(EditDuringWorkTest, AnEditMadeWhileTheFileIsWrittenIsNotTakenForSaved)
{
    const QString path = Write(QStringLiteral("f.txt"), {'a', 'b', 'c'});
    ASSERT_EQ(Open(path), "");
    // Holds the save at its first write, when the text to be written has already been taken from
    // the editor.
    EditAt(ardelka::fixtures::FileCall::Write, QStringLiteral("x"));
    ASSERT_EQ(Attempt([&] { form->FileSave->Execute(); }), "");
    ASSERT_TRUE(ran) << "the edit came while the file was written";
    // A save leaves the editor open for changes, so the insertion takes effect; a load below locks
    // it.
    EXPECT_FALSE(readOnlyMeanwhile);
    EXPECT_EQ(Read(path), (Bytes{'a', 'b', 'c', '\r', '\n'})) << "the text as it was when the save began";
    // The insertion went in at position 0, before the loaded "abc" and its break.
    EXPECT_EQ(text(), u"xabc\r\n");
    EXPECT_TRUE(memo()->Modified()) << "the edit is not in the file";
    EXPECT_EQ(caption(), QStringLiteral("* f.txt - Ardelka"));

    // Save As the same way; then a save that nothing disturbs takes the marker away.
    EditAt(ardelka::fixtures::FileCall::Write, QStringLiteral("y"));
    const QString other = Path(QStringLiteral("other.txt"));
    dialogs->ScriptSaveFile(other);
    ASSERT_EQ(Attempt([&] { form->FileSaveAs1->Execute(); }), "");
    // The "x" from the first round is now part of the text that is written. The "y" comes during
    // this write and stays out of the file.
    EXPECT_EQ(Read(other), (Bytes{0xEF, 0xBB, 0xBF, 'x', 'a', 'b', 'c', '\r', '\n'}));
    EXPECT_TRUE(memo()->Modified());
    // Without the hook nothing changes the text during the next save, so the file and the editor
    // end up equal and the marker may go.
    faults.SetHook({});
    ASSERT_EQ(Attempt([&] { form->FileSave->Execute(); }), "");
    EXPECT_EQ(Read(other), (Bytes{'y', 'x', 'a', 'b', 'c', '\r', '\n'})) << "Save keeps the file's own lack of a mark";
    EXPECT_FALSE(memo()->Modified());
    EXPECT_EQ(caption(), QStringLiteral("other.txt - Ardelka"));
}

TEST_F(EditDuringWorkTest, NothingEditsTheTextWhileAFileIsLoadedIntoIt)
{
    // Gives the editor a text of its own, so that it can be seen unchanged while the new file is
    // still being read.
    Type("old");
    const QString path = Write(QStringLiteral("f.txt"), {'n', 'e', 'w'});
    EditAt(ardelka::fixtures::FileCall::Read, QStringLiteral("x"));
    ASSERT_EQ(Open(path), "");
    ASSERT_TRUE(ran) << "the edit came while the file was read";
    // The load replaces the whole text at its end, so an edit accepted in the meantime would be
    // lost. The editor is read-only for that time.
    EXPECT_TRUE(readOnlyMeanwhile);
    EXPECT_EQ(textMeanwhile, u"old") << "refused";
    EXPECT_EQ(text(), u"new\r\n");
    EXPECT_FALSE(memo()->Modified());
    // The lock ends with the load; left on, it would shut out any further edit.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(memo())->state().readOnly) << "editable again";
}

// ---- What interrupted saves left ----

TEST_F(FileFormTest, ALoadWarnsOfWhatInterruptedSavesLeftBeforeShowingTheText)
{
    const QString path = Write(QStringLiteral("notes.txt"), {'m', 'i', 'x'});
    // Each left-over carries the file's name and an eight-character part of its own: the backup
    // ends in .bak, the temporary file starts with a dot and ends in .tmp.
    const QString backup = Write(QStringLiteral("notes.txt.k3j2h1g0.bak"), {'o', 'l', 'd'});
    const QString temporary = Write(QStringLiteral(".notes.txt.a8d7f6e5.tmp"), {'n', 'e', 'w'});
    // A value the editor does not hold here. If the callback below did not run, the check for an
    // empty text would fail instead of passing by chance.
    std::u16string textAtTheWarning = u"?";
    // Runs while a dialog is being asked, which is the only moment to see what the editor holds
    // behind the warning.
    dialogs->OnAsk = [&](const TScriptedDialogs::Asked& asked) {
        if (asked.kind == QStringLiteral("MessageBox"))
            textAtTheWarning = text();
    };
    dialogs->ScriptMessageBox(TModalResult::Ok);
    ASSERT_EQ(Open(path), "");
    ASSERT_EQ(dialogs->History().size(), 2u) << "the open dialog, then the warning";
    const auto& asked = dialogs->History()[1];
    EXPECT_EQ(asked.kind, QStringLiteral("MessageBox"));
    EXPECT_EQ(asked.caption, TApplication::Instance()->Title());
    EXPECT_EQ(asked.icon, TMsgIcon::Warning);
    EXPECT_EQ(asked.buttons, TMsgButtons::Ok);
    EXPECT_TRUE(asked.text.startsWith(QStringLiteral("Ukládání souboru „notes.txt“ bylo přerušeno")))
        << asked.text.toStdString();
    // The warning names each file with its full path and its size, 3 bytes for both; what follows
    // the comma is left open.
    EXPECT_TRUE(asked.text.contains(QFileInfo(backup).absoluteFilePath() + QStringLiteral(" (3 B, ")));
    EXPECT_TRUE(asked.text.contains(QFileInfo(temporary).absoluteFilePath() + QStringLiteral(" (3 B, ")));
    EXPECT_TRUE(textAtTheWarning.empty()) << "the warning comes before the text";
    EXPECT_EQ(text(), u"mix\r\n");
    EXPECT_EQ(caption(), QStringLiteral("notes.txt - Ardelka"));
    EXPECT_TRUE(QFile::exists(backup) && QFile::exists(temporary)) << "nothing removed";

    // A file that cannot be decoded still gets the warning, then its error.
    Write(QStringLiteral("notes.txt"), {0xEF, 0xBB, 0xBF, 0xFF});
    dialogs->ClearHistory();
    dialogs->OnAsk = {};
    dialogs->ScriptMessageBox(TModalResult::Ok);
    EXPECT_NE(Open(path), "");
    // The open dialog and the warning; the error itself comes back as the text Open() returns and
    // adds no box.
    ASSERT_EQ(dialogs->History().size(), 2u);
    EXPECT_EQ(dialogs->History()[1].icon, TMsgIcon::Warning);

    // Without left-overs, nothing is asked.
    const QString clean = Write(QStringLiteral("clean.txt"), {'o', 'k'});
    // The left-overs are still in the same folder, so this also shows that they are matched to the
    // file by name.
    dialogs->ClearHistory();
    ASSERT_EQ(Open(clean), "");
    EXPECT_EQ(dialogs->History().size(), 1u) << "only the open dialog";
    EXPECT_TRUE(dialogs->AllUsed());
}

// ---- File names that are not valid UTF-8 ----

class ByteNameFormTest : public FileFormTest {
protected:
    // A file whose name is the given bytes, in the scratch folder; returns its path as the program holds it.
    QString WriteRaw(const std::string& name, const std::string& content) const
    {
        // Standard streams take the name as bytes. Through a QString a name that is not valid
        // UTF-8 could come out as a different one.
        const std::string raw = Raw(name);
        std::ofstream out(raw, std::ios::binary | std::ios::trunc);
        out << content;
        EXPECT_TRUE(out.good());
        // The program's own conversion, which keeps the odd bytes recoverable: the tests below
        // save through this name and find the same file.
        return ToQString(ardelka::FileNameFromBytes(raw));
    }
    // Joins folder and name as bytes, with no conversion that could alter them.
    std::string Raw(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    static std::string Content(const std::string& raw)
    {
        // A file that cannot be opened gives an empty string, so a wrong name shows up as missing
        // content.
        std::ifstream in(raw, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The names in the scratch folder, as bytes.
    std::vector<std::string> Names() const
    {
        // Lists whatever is in the folder, so a save that landed under a slightly different name
        // appears as an extra entry.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString()))
            names.push_back(entry.path().filename().string());
        // The order in which a folder is listed is unspecified; sorting makes it comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ByteNameFormTest, CommandLineNameOpensAndSavesThatVeryFile)
{
    form.reset();
    // The literal is split because a hex escape takes all the hex digits that follow it: unsplit,
    // the "a" would become part of the number.
    const QString path = WriteRaw("\xE8"
                                  "aj.txt",
                                  "x");
    Create({path});
    // 0xE8 followed by "a" is no valid UTF-8, so the caption shows U+FFFD in its place. This is
    // for display only; the name used for the file keeps the byte.
    EXPECT_EQ(caption(), QStringLiteral("\uFFFDaj.txt - Ardelka"));
    EXPECT_EQ(text(), u"x\r\n");
    Type("y");
    EXPECT_EQ(caption(), QStringLiteral("* \uFFFDaj.txt - Ardelka"));
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(dialogs->History().empty());
    // "x" with the break from the load, then the typed "y", found under the original bytes of the
    // name.
    EXPECT_EQ(Content(Raw("\xE8"
                          "aj.txt")),
              "x\r\ny");
    // A single entry: no second file appeared under the name as displayed.
    EXPECT_EQ(Names(),
              std::vector<std::string>{"\xE8"
                                       "aj.txt"});
    EXPECT_EQ(caption(), QStringLiteral("\uFFFDaj.txt - Ardelka"));

    // Save As to another such name writes exactly that name.
    const QString other = ToQString(ardelka::FileNameFromBytes(Raw("\xE9"
                                                                   "\xFF.txt")));
    dialogs->ScriptSaveFile(other);
    ASSERT_EQ(Attempt([&] { form->FileSaveAs1->Execute(); }), "");
    // Save As puts the UTF-8 mark in front, and the new name has two such bytes, each shown as its
    // own U+FFFD below.
    EXPECT_EQ(Content(Raw("\xE9"
                          "\xFF.txt")),
              "\xEF\xBB\xBFx\r\ny");
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"\xE8"
                                        "aj.txt",
                                        "\xE9"
                                        "\xFF.txt"}));
    EXPECT_EQ(caption(), QStringLiteral("\uFFFD\uFFFD.txt - Ardelka"));
    // The open dialog follows the name given in Save As, with the odd bytes intact.
    EXPECT_EQ(form->FileOpen1->Dialog.FileName, other);

    // And the open dialog's name goes the same way.
    dialogs->ScriptOpenFile(path);
    ASSERT_EQ(Attempt([&] { form->FileOpen1->Execute(); }), "");
    // The first file ends in "y" without a break since the earlier save, so this load adds one.
    EXPECT_EQ(text(), u"x\r\ny\r\n");
    EXPECT_EQ(form->FFileName, path);
}

TEST_F(ByteNameFormTest, ErrorTextsShowTheReplacementCharacter)
{
    form.reset();
    const QString missing = ToQString(ardelka::FileNameFromBytes(Raw("\xE8"
                                                                     "x.txt")));
    // The name as messages show it, with U+FFFD for the byte; it would not lead to the file.
    const QString shown = dir.path() + QStringLiteral("/\uFFFDx.txt");
    Create({missing}, false);
    dialogs->ScriptMessageBox(TModalResult::Ok);
    form->ShowForm();
    ASSERT_EQ(dialogs->History().size(), 1u);
    EXPECT_EQ(dialogs->History()[0].text, "Cannot open file \"" + shown + "\". No such file or directory.");
    EXPECT_EQ(caption(), QStringLiteral("\uFFFDx.txt - Ardelka"));

    // Save creates the file of that very name.
    Type("new");
    Key(Qt::Key_S, Qt::ControlModifier);
    // The file did not exist before this save. It gets the bytes from the command line and not the
    // replacement character from the error text.
    EXPECT_EQ(Content(Raw("\xE8"
                          "x.txt")),
              "new");
    EXPECT_EQ(Names(),
              std::vector<std::string>{"\xE8"
                                       "x.txt"});

    // From here on the file is read-only, so the second save must fail with the other message,
    // which has to show the name in the same way.
    ASSERT_EQ(chmod(Raw("\xE8"
                        "x.txt")
                        .c_str(),
                    0444),
              0);
    Type("!");
    dialogs->ScriptMessageBox(TModalResult::Ok);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs->History().back().text, "Cannot create file \"" + shown + "\". Permission denied.");
    EXPECT_EQ(Content(Raw("\xE8"
                          "x.txt")),
              "new");
}

// Qt's file dialog lists no such name at all; it can only propose the current
// file's name, shown with U+FFFD. Accepted as proposed, it leads back to that very file.
TEST_F(ByteNameFormTest, TheSaveDialogGivesBackTheFileItProposed)
{
    const QString path = WriteRaw("\xE8"
                                  "aj.txt",
                                  "x");
    // The dialogs of Qt themselves instead of the scripted ones, as the question is what Qt makes
    // of such a name.
    TQtDialogs real;
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "save");
        TFileDialogSettings settings;
        settings.FileName = path;
        QString proposed;
        // The calls below block until the dialog is closed. The timer is set beforehand and fires
        // inside the dialog's own event loop, where it can look at the dialog and accept it.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            // value(0) gives an empty string when nothing is selected, which the check below would
            // report.
            proposed = dialog->selectedFiles().value(0);
            // Called by name because accept() is protected in QFileDialog.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        ASSERT_TRUE(open ? real.OpenFile(form.get(), settings) : real.SaveFile(form.get(), settings));
        EXPECT_EQ(proposed, dir.path() + QStringLiteral("/\uFFFDaj.txt"));
        // The dialog can only hand back the displayed name, so the original one has to be restored
        // when the proposal was left as it was.
        EXPECT_EQ(settings.FileName, path);
    }
    // Accepting the name in the save dialog creates nothing; there is no file under the displayed
    // name.
    EXPECT_EQ(Names(),
              std::vector<std::string>{"\xE8"
                                       "aj.txt"});
}

// ---- Files dropped on the window ----

class FileDropTest : public ByteNameFormTest {
protected:
    // What the window shows of its document.
    struct Shown {
        QString caption, status, fileName;
        std::u16string text;
        bool modified;
    };
    // Copies everything at once, so that a result can be kept and compared after the window has
    // been replaced by another.
    Shown Now() const { return {caption(), status(), form->FFileName, text(), memo()->Modified()}; }

    // The address a file manager gives a file of the scratch folder named by these bytes.
    QByteArray Address(const std::string& name) const
    {
        // Encodes the raw bytes and leaves the slashes alone: the byte 0xE8 becomes %E8, so the
        // address is plain ASCII and the name can be recovered exactly.
        return "file://" + QByteArray::fromStdString(Raw(name)).toPercentEncoding("/");
    }

    // Drags data over the editor and drops it there, as another program's drag arrives;
    // what the drop starts runs once the drop is over.
    void DropOnEditor(const QMimeData& data)
    {
        // In a Qt scroll area the viewport is the widget that receives the drag, so the events go
        // to it and not to the editor itself.
        QWidget* viewport = memo()->viewport();
        const QPoint point = viewport->rect().center();
        // The three events come in the order of a real drag: entering, moving, dropping.
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &drop);
        EXPECT_TRUE(drop.isAccepted());
        // Lets the work that the drop has put off run before the caller looks at the window.
        QApplication::processEvents();
    }
};

// A dropped file opens as Open opens it, with no question about the changed document
// (Open asks none); of several, the first; text, a web address among it, goes in as text.
TEST_F(FileDropTest, AFileOpensAsOpenOpensItAndTextGoesIn)
{
    WriteRaw("first.txt", "one");
    WriteRaw("second.txt", "two");
    WriteRaw("\xE8"
             "aj.txt",
             "caj");
    struct Case {
        const char* name;
        std::vector<std::string> files; // names in the scratch folder
        const char* text;               // the drag's plain text, or null; "=": the first address
        const char* opens;              // the file it opens, or null: the text goes in
        const char16_t* typed;          // the text afterwards when it goes in
    };
    const Case cases[] = {
        {"a file", {"first.txt"}, nullptr, "first.txt", nullptr},
        {"several files: the first", {"second.txt", "first.txt"}, nullptr, "second.txt", nullptr},
        {"a file with its address as text", {"first.txt"}, "=", "first.txt", nullptr},
        {"a name that is not UTF-8",
         {"\xE8"
          "aj.txt"},
         nullptr,
         "\xE8"
         "aj.txt",
         nullptr},
        {"plain text", {}, "dropped", nullptr, u"xdropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As the dragging program writes them: one address a line, each ended by CR LF.
        QMimeData data;
        // Built as raw data, so the drag carries exactly the bytes another program would send, odd
        // names included.
        QByteArray addresses;
        for (const std::string& name : c.files)
            addresses += Address(name) + "\r\n";
        // Plain text comes without an address list; an empty list would be a different kind of
        // drag.
        if (!addresses.isEmpty())
            data.setData(QStringLiteral("text/uri-list"), addresses);
        if (c.text)
            data.setText(
                QString::fromUtf8(std::string_view(c.text) == "=" ? Address(c.files.front()) : QByteArray(c.text)));
        Create({});
        // An unsaved edit, so that a question about the changed document would have a reason to
        // appear.
        Type("x");
        DropOnEditor(data);
        EXPECT_TRUE(dialogs->History().empty()) << "no question";
        // Kept before the second window is created, because Now() reads whichever form is current.
        const Shown dropped = Now();
        if (!c.opens) {
            // The dropped text joins the typed "x", and the document stays untitled and changed.
            EXPECT_EQ(dropped.text, c.typed);
            EXPECT_EQ(dropped.caption, QStringLiteral("* Bez názvu - Ardelka"));
            continue;
        }
        // A second window with the same edit opens the same file by the open command. Its state is
        // the measure for the drop, so the expected caption, status and text need not be written
        // out for each case.
        Create({});
        Type("x");
        const QString path = ToQString(ardelka::FileNameFromBytes(Raw(c.opens)));
        ASSERT_EQ(Open(path), "");
        const Shown opened = Now();
        // The name is compared with the path itself, which also tells the first of several files
        // from the others.
        EXPECT_EQ(dropped.fileName, path);
        EXPECT_EQ(dropped.caption, opened.caption);
        EXPECT_EQ(dropped.status, opened.status);
        EXPECT_EQ(dropped.text, opened.text);
        EXPECT_EQ(dropped.modified, opened.modified);
    }
}

// A web address is no file: its text goes in.
TEST_F(FileDropTest, AWebAddressGoesInAsText)
{
    QMimeData data;
    // Only the address is set and no text beside it, so the text that goes in has to be made from
    // the address.
    data.setUrls({QUrl(QStringLiteral("https://ardelka.example.com/"))});
    DropOnEditor(data);
    EXPECT_EQ(text(), u"https://ardelka.example.com/");
    EXPECT_EQ(caption(), QStringLiteral("* Bez názvu - Ardelka"));
}

} // namespace
