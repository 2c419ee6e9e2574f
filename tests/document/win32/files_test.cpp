// The file functions on Windows: the rules of the POSIX tests (tests/document/files/files_test.cpp)
// where Windows has them too, with the Win32 calls; what only one platform has (POSIX
// modes, owners, access control lists as extended attributes, FIFOs, /proc, names that
// are bytes; Windows attributes, drive letters, long paths) is tested on that platform.
#include "Files.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ByteLists.h"
#include "Errors.h"
#include "FileFaults.h"
#include "SystemFiles.h"
#include "Wine.h"
#include "Unicode.h"

namespace ardelka {
namespace {

namespace fs = std::filesystem;
using fixtures::FileCall;
using fixtures::B;
using fixtures::Failure;
using fixtures::SystemReason;

std::u16string U(const std::string& path) { return FromUtf8(path); }
const wchar_t* W(const std::u16string& path) { return reinterpret_cast<const wchar_t*>(path.c_str()); }

void Put(const std::string& path, std::string_view content)
{
    std::ofstream out(fs::path(U(path)), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string Get(const std::string& path)
{
    std::ifstream in(fs::path(U(path)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

DWORD Attributes(const std::string& path) { return GetFileAttributesW(W(U(path))); }

// A file's identity and count of names.
struct Identity {
    DWORD volume = 0;
    ULONGLONG index = 0;
    DWORD links = 0;
    bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const std::string& path)
{
    const HANDLE h = CreateFileW(W(U(path)), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << path;
    BY_HANDLE_FILE_INFORMATION info{};
    EXPECT_TRUE(GetFileInformationByHandle(h, &info)) << path;
    CloseHandle(h);
    return {info.dwVolumeSerialNumber, (ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
            info.nNumberOfLinks};
}

void HardLink(const std::string& existing, const std::string& link)
{
    ASSERT_TRUE(CreateHardLinkW(W(U(link)), W(U(existing)), nullptr)) << GetLastError();
}

template <typename E>
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "wrong error type: " << e.what();
        return {};
    }
    ADD_FAILURE() << "no error raised";
    return {};
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fixtures::MakeTempFolder("ardelka-files-");
        oldCwd_ = fs::current_path();
        fs::current_path(fs::path(U(dir_)));
    }

    void TearDown() override
    {
        faults_.Clear();
        fs::current_path(oldCwd_);
        std::error_code ignored;
        // Windows deletes no read-only file.
        // The long form reaches the folders beyond the old limit of 260 units too.
        const fs::path root(U("\\\\?\\" + dir_));
        for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(root, ignored);
    }

    std::string Path(const std::string& name) const { return dir_ + '\\' + fixtures::Native(name); }

    std::vector<std::string> Listing(const std::string& folder = {}) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(U(folder.empty() ? dir_ : folder))))
            names.push_back(fixtures::Utf8Path(entry.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
    fs::path oldCwd_;
    fixtures::FileFaults faults_;
};

TEST_F(FilesTest, ExpandFileNameMakesFullPaths)
{
    const std::string parent = fixtures::Utf8Path(fs::path(U(dir_)).parent_path());
    const std::string drive = dir_.substr(0, 2);
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"a.txt", dir_ + "\\a.txt"},
        {".\\a.txt", dir_ + "\\a.txt"},
        {"..\\a.txt", parent + "\\a.txt"},
        {"sub/./x/../a.txt", dir_ + "\\sub\\a.txt"},
        {"\\Windows\\win.ini", drive + "\\Windows\\win.ini"},
        {"C:\\a\\..\\b\\c.txt", "C:\\b\\c.txt"},
        {"\\\\server\\share\\x\\..\\y.txt", "\\\\server\\share\\y.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToUtf8(ExpandFileName(U(c.in))), c.out) << c.in;
}

TEST_F(FilesTest, ReadsEveryByteOfARegularFile)
{
    std::string content;
    for (int round = 0; round < 300; ++round)
        for (int b = 0; b < 256; ++b)
            content += static_cast<char>(b);
    Put(Path("all.bin"), content);
    EXPECT_EQ(ReadWholeFile(U(Path("all.bin"))), B(content));
    Put(Path("empty.txt"), "");
    EXPECT_TRUE(ReadWholeFile(U(Path("empty.txt"))).empty());
    Put(Path("rel.txt"), "relative");
    EXPECT_EQ(ReadWholeFile(u"rel.txt"), B("relative"));
}

// A file that another program holds open for writing is read all the same, and
// that program may go on writing, renaming and deleting it.
TEST_F(FilesTest, ReadsAFileAnotherProgramHoldsOpen)
{
    Put(Path("open.txt"), "shared");
    const HANDLE other = CreateFileW(W(U(Path("open.txt"))), GENERIC_READ | GENERIC_WRITE | DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                     nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadWholeFile(U(Path("open.txt"))), B("shared"));
    CloseHandle(other);
}

TEST_F(FilesTest, RefusesWhatIsNotAReadableRegularFile)
{
    fs::create_directory(fs::path(U(Path("folder"))));
    const struct {
        std::string name;
        std::string shown;
        std::string reason;
    } cases[] = {
        {Path("missing.txt"), Path("missing.txt"), SystemReason(Failure::MissingFile)},
        {Path("folder"), Path("folder"), SystemReason(Failure::OpenFolder)},
        {Path("missing-folder\\a.txt"), Path("missing-folder\\a.txt"), SystemReason(Failure::MissingFolder)},
        // A device has no content to read whole: "the parameter is incorrect".
        {"NUL", "\\\\.\\NUL", SystemReason(Failure::NotAFile)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EFOpenError>([&] { ReadWholeFile(U(c.name)); }),
                  "Cannot open file \"" + c.shown + "\". " + c.reason);
}


TEST_F(FilesTest, RefusesTheSizeLimitBeforeReading)
{
    // The limit is 2 GiB; a test sets a small one rather than write 2 GiB.
    Put(Path("big.txt"), std::string(100, 'x'));
    detail::SetFileSizeLimit(100);
    const std::string message = MessageOf<EFOpenError>([&] { ReadWholeFile(U(Path("big.txt"))); });
    detail::SetFileSizeLimit(0);
    EXPECT_EQ(message, "Cannot open file \"" + Path("big.txt") + "\". " + SystemReason(Failure::TooLarge));
    EXPECT_EQ(detail::FileSizeLimit(), std::uint64_t{1} << 31);
}

TEST_F(FilesTest, ReportsAFailedRead)
{
    Put(Path("f.txt"), "content");
    const struct {
        int error;
        std::string message;
    } cases[] = {
        {EIO, "Stream read error: " + SystemReason(Failure::InputOutput)},
        // The file ended before its size said it would.
        {0, "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        faults_.Inject(FileCall::Read, 1, c.error);
        EXPECT_EQ(MessageOf<EReadError>([&] { ReadWholeFile(U(Path("f.txt"))); }), c.message);
        EXPECT_TRUE(faults_.Clear());
    }
}

TEST_F(FilesTest, WritesANewFileAsAnOrdinaryFile)
{
    WriteWholeFile(U(Path("new.txt")), B("\xEF\xBB\xBF"), B("text\r\n"));
    EXPECT_EQ(Get(Path("new.txt")), "\xEF\xBB\xBFtext\r\n");
    // Not hidden like the temporary file it was.
    EXPECT_EQ(Attributes(Path("new.txt")) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0u);
    EXPECT_EQ(Listing(), std::vector<std::string>{"new.txt"});
}

TEST_F(FilesTest, ReplacesAnExistingFileKeepingItsAttributes)
{
    Put(Path("f.txt"), "old content that is longer than the new one");
    ASSERT_TRUE(SetFileAttributesW(W(U(Path("f.txt"))), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    WriteWholeFile(U(Path("f.txt")), {}, B("new"));
    EXPECT_EQ(Get(Path("f.txt")), "new");
    EXPECT_EQ(Attributes(Path("f.txt")) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
              DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE});
    EXPECT_EQ(Listing(), std::vector<std::string>{"f.txt"});

    WriteWholeFile(u".\\f.txt", B("P"), B("again"));
    EXPECT_EQ(Get(Path("f.txt")), "Pagain");
}

TEST_F(FilesTest, WritesThroughASymbolicLink)
{
    fs::create_directory(fs::path(U(Path("real"))));
    Put(Path("real\\target.txt"), "old");
    if (!CreateSymbolicLinkW(W(U(Path("link.txt"))), W(U(Path("real\\target.txt"))),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        GTEST_SKIP() << "this system makes no symbolic link for us (error " << GetLastError()
                     << "; Windows wants developer mode or the privilege)";
    // Wine 8 reports success and makes nothing; Windows makes the link.
    if (Attributes(Path("link.txt")) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "the system reported a symbolic link but made none (Wine does so)";
    WriteWholeFile(U(Path("link.txt")), {}, B("new"));
    EXPECT_NE(Attributes(Path("link.txt")) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_EQ(Get(Path("real\\target.txt")), "new");
    EXPECT_EQ(Listing(Path("real")), std::vector<std::string>{"target.txt"});
}

TEST_F(FilesTest, OverwritesAHardLinkedFileInPlace)
{
    Put(Path("a.txt"), "old");
    HardLink(Path("a.txt"), Path("b.txt"));
    const Identity before = IdentityOf(Path("a.txt"));
    ASSERT_EQ(before.links, 2u);
    WriteWholeFile(U(Path("a.txt")), {}, B("new content"));
    EXPECT_EQ(IdentityOf(Path("a.txt")), before);
    EXPECT_EQ(Get(Path("b.txt")), "new content");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// A program that holds the file open for reading and writing but not for removing it
// keeps it from being replaced: the save then writes it in place, as one file.
TEST_F(FilesTest, AFileAnotherProgramHoldsOpenIsWrittenInPlace)
{
    Put(Path("held.txt"), "old content");
    const Identity before = IdentityOf(Path("held.txt"));
    const HANDLE other = CreateFileW(W(U(Path("held.txt"))), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    WriteWholeFile(U(Path("held.txt")), {}, B("new"));
    CloseHandle(other);
    EXPECT_EQ(Get(Path("held.txt")), "new");
    EXPECT_EQ(IdentityOf(Path("held.txt")), before);
    std::vector<std::string> names = Listing();
    // Wine's ReplaceFileW leaves a temporary file of its own ("rf" and a number) when it
    // fails; Windows's leaves nothing.
    if (fixtures::RunningUnderWine())
        std::erase_if(names, [](const std::string& n) { return n.starts_with("rf") && n.ends_with(".tmp"); });
    EXPECT_EQ(names, std::vector<std::string>{"held.txt"});
}

TEST_F(FilesTest, RefusesToCreateWithoutChangingAnything)
{
    Put(Path("readonly.txt"), "keep me");
    ASSERT_TRUE(SetFileAttributesW(W(U(Path("readonly.txt"))), FILE_ATTRIBUTE_READONLY));
    fs::create_directory(fs::path(U(Path("folder"))));
    const auto before = Listing();
    const struct {
        std::string name;
        std::string reason;
    } cases[] = {
        {"readonly.txt", SystemReason(Failure::ReadOnly)},
        {"missing\\new.txt", SystemReason(Failure::MissingFolder)},
        {"folder", SystemReason(Failure::CreateOverFolder)},
        {"readonly.txt\\x", SystemReason(Failure::MissingFolder)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EFCreateError>([&] { WriteWholeFile(U(Path(c.name)), {}, B("new")); }),
                  "Cannot create file \"" + Path(c.name) + "\". " + c.reason);
    EXPECT_EQ(Get(Path("readonly.txt")), "keep me");
    EXPECT_EQ(Listing(), before);
    EXPECT_TRUE(Listing(Path("folder")).empty());
}

// Every system call of a replacing write fails once in turn: each failure is
// reported and leaves the file exactly as it was.
TEST_F(FilesTest, AFailedReplaceLeavesTheOldFile)
{
    const std::string old = "old content";
    for (const FileCall call : {FileCall::Write, FileCall::Flush, FileCall::KeepAttributes, FileCall::Rename}) {
        int failures = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(call) << ", n " << n);
            Put(Path("f.txt"), old);
            faults_.Inject(call, n, EIO);
            std::string message;
            try {
                WriteWholeFile(U(Path("f.txt")), B("\xEF\xBB\xBF"), B("new"));
            } catch (const EWriteError& e) {
                message = e.what();
            }
            if (!faults_.Clear()) {
                EXPECT_EQ(message, "");
                EXPECT_EQ(Get(Path("f.txt")), "\xEF\xBB\xBFnew");
                break;
            }
            ++failures;
            EXPECT_EQ(Listing(), std::vector<std::string>{"f.txt"});
            EXPECT_EQ(message, "Stream write error: " + SystemReason(Failure::InputOutput));
            EXPECT_EQ(Get(Path("f.txt")), old);
        }
        // The preamble and the text are written apart; one flush, one attribute, one replace.
        EXPECT_EQ(failures, call == FileCall::Write ? 2 : 1);
    }
}

// The same for a file overwritten in place (it has a second name): each failure is
// reported, the backup is copied back, and the file holds exactly its old bytes with
// no backup left.
TEST_F(FilesTest, AFailedOverwriteInPlaceRestoresTheOldFile)
{
    const std::string old = "old content";
    const struct {
        const char* label;
        std::string preamble;
        std::string text;
    } contents[] = {
        {"shorter than the old content", "\xEF\xBB\xBF", "new"},
        {"longer than the old content", "", "new content that is longer"},
    };
    for (const auto& content : contents) {
        int failures = 0;
        for (const FileCall call :
             {FileCall::Read, FileCall::Write, FileCall::SetLength, FileCall::Flush, FileCall::Rename}) {
            for (int n = 1;; ++n) {
                SCOPED_TRACE(testing::Message() << content.label << ", call " << static_cast<int>(call) << ", n " << n);
                for (const auto& name : Listing())
                    fs::remove(fs::path(U(Path(name))));
                Put(Path("a.txt"), old);
                HardLink(Path("a.txt"), Path("b.txt"));
                const Identity identity = IdentityOf(Path("a.txt"));
                faults_.Inject(call, n, EIO);
                std::string message;
                try {
                    WriteWholeFile(U(Path("a.txt")), B(content.preamble), B(content.text));
                } catch (const EWriteError& e) {
                    message = e.what();
                }
                const bool hit = faults_.Clear();
                EXPECT_EQ(IdentityOf(Path("b.txt")), identity);
                EXPECT_EQ(Listing(), (std::vector<std::string>{"a.txt", "b.txt"}));
                if (!hit) {
                    EXPECT_EQ(message, "");
                    EXPECT_EQ(Get(Path("b.txt")), content.preamble + content.text);
                    break;
                }
                ++failures;
                EXPECT_EQ(message, "Stream write error: " + SystemReason(Failure::InputOutput));
                EXPECT_EQ(Get(Path("a.txt")), old);
            }
        }
        // Backup: read, write, read to the end, flush (a folder needs no flush here), its
        // rename once whole. New content: the mark's write (when there is a mark), the
        // text's write, the length, the flush.
        EXPECT_EQ(failures, content.preamble.empty() ? 8 : 9) << content.label;
    }
}

// Only when copying the backup back fails too does the backup stay, and the
// message says where the old content is.
TEST_F(FilesTest, AFailedRestoreKeepsTheBackupAndNamesIt)
{
    const std::string old = "old content";
    struct Fault {
        FileCall call;
        int n;
        int count;
    };
    const struct {
        const char* label;
        std::vector<Fault> faults;
        std::string file; // the file's bytes afterwards
    } cases[] = {
        {"the text's write, then the restore's write", {{FileCall::Write, 3, 100}}, "\xEF\xBB\xBF content"},
        {"the length, then the restore's length", {{FileCall::SetLength, 1, 2}}, "old content"},
        {"the flush, then the restore's flush", {{FileCall::Flush, 2, 2}}, "old content"},
        {"the text's write, then the restore's read",
         {{FileCall::Write, 3, 1}, {FileCall::Read, 3, 1}},
         "\xEF\xBB\xBF content"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& name : Listing())
            fs::remove(fs::path(U(Path(name))));
        Put(Path("a.txt"), old);
        HardLink(Path("a.txt"), Path("b.txt"));
        faults_.Inject(c.faults[0].call, c.faults[0].n, EIO, c.faults[0].count);
        for (std::size_t i = 1; i < c.faults.size(); ++i)
            faults_.Add(c.faults[i].call, c.faults[i].n, EIO, c.faults[i].count);
        const std::string message =
            MessageOf<EWriteError>([&] { WriteWholeFile(U(Path("a.txt")), B("\xEF\xBB\xBF"), B("new")); });
        EXPECT_TRUE(faults_.Clear());
        const auto names = Listing();
        ASSERT_EQ(names.size(), 3u);
        const std::string& backup = names[1]; // sorts between a.txt and b.txt
        EXPECT_TRUE(backup.starts_with("a.txt.") && backup.ends_with(".bak")) << backup;
        EXPECT_EQ(Get(Path(backup)), old);
        EXPECT_EQ(message, "Stream write error: " + SystemReason(Failure::InputOutput) +
                      ". Původní obsah souboru je uložen v \"" + Path(backup) + "\"");
        EXPECT_EQ(Get(Path("a.txt")), c.file);
        EXPECT_EQ(Get(Path("b.txt")), Get(Path("a.txt")));
    }
}

TEST_F(FilesTest, FindsWhatInterruptedSavesLeftBesideAFile)
{
    Put(Path("notes.txt"), "mixed");
    const Identity id = IdentityOf(Path("notes.txt"));
    const std::string identity = std::to_string(id.volume) + "-" + std::to_string(id.index);
    fs::create_directories(fs::path(U(Path("cache\\ardelka\\backups"))));
    ASSERT_TRUE(SetEnvironmentVariableW(L"LOCALAPPDATA", W(U(Path("cache")))));
    const struct {
        std::string name;
        std::string content;
        long long time;
    } files[] = {
        {"notes.txt.k3j2h1g0.bak", "old whole", 1000},
        {".notes.txt.a8d7f6e5.tmp", "new", 3000},
        {"cache\\ardelka\\backups\\notes.txt." + identity + ".zz00zz00.bak", "old in the cache", 2000},
        {".notes.txt.b1b2b3b4.bak", "old, cut", 4000},
        // Saved under another of the file's names, which it had then:
        {"hard.txt." + identity + ".c1c2c3c4.bak", "old of hard.txt", 5000},
        {".hard.txt." + identity + ".d1d2d3d4.bak", "old of hard", 6000},
        {"cache\\ardelka\\backups\\hard.txt." + identity + ".e1e2e3e4.bak", "cached old of hard.txt", 7000},
        // Not ours, or not of this file:
        {"hard.txt.1-2.f1f2f3f4.bak", "a file of another identity", 0},
        {".hard.txt.g1g2g3g4.tmp", "another file's new content", 0},
        {"notes.txt.abc.bak", "short tag", 0},
        {"notes.txt.ABCD1234.bak", "capitals", 0},
        {"notes.txt.abcd1234.bak.x", "more after", 0},
        {"notes.txt.abcd1234.tmp", "a temporary file that is not hidden", 0},
        {"other.txt.abcd1234.bak", "another file's", 0},
        {"cache\\ardelka\\backups\\notes.txt.1-2.zz00zz00.bak", "another file of that name", 0},
    };
    for (const auto& f : files) {
        Put(Path(f.name), f.content);
        const HANDLE h = CreateFileW(W(U(Path(f.name))), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        const ULONGLONG ticks = (static_cast<ULONGLONG>(f.time) + 11644473600ull) * 10000000ull;
        const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &time));
        CloseHandle(h);
    }
    fs::create_directory(fs::path(U(Path("notes.txt.dir00000.bak")))); // a folder is no left-over

    const std::vector<SaveLeftover> found = FindSaveLeftovers(u"notes.txt");
    SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
    const struct {
        std::string path;
        std::uint64_t size;
        long long time;
        LeftoverKind kind;
    } expected[] = {
        {Path("notes.txt.k3j2h1g0.bak"), 9, 1000, LeftoverKind::Backup},
        {Path("cache\\ardelka\\backups\\notes.txt." + identity + ".zz00zz00.bak"), 16, 2000, LeftoverKind::Backup},
        {Path(".notes.txt.a8d7f6e5.tmp"), 3, 3000, LeftoverKind::NewContent},
        {Path(".notes.txt.b1b2b3b4.bak"), 8, 4000, LeftoverKind::UnfinishedBackup},
        {Path("hard.txt." + identity + ".c1c2c3c4.bak"), 15, 5000, LeftoverKind::Backup},
        {Path(".hard.txt." + identity + ".d1d2d3d4.bak"), 11, 6000, LeftoverKind::UnfinishedBackup},
        {Path("cache\\ardelka\\backups\\hard.txt." + identity + ".e1e2e3e4.bak"), 22, 7000, LeftoverKind::Backup},
    };
    ASSERT_EQ(found.size(), std::size(expected));
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(ToUtf8(found[i].fileName), expected[i].path);
        EXPECT_EQ(found[i].size, expected[i].size) << expected[i].path;
        EXPECT_EQ(found[i].modified, expected[i].time) << expected[i].path;
        EXPECT_EQ(found[i].kind, expected[i].kind) << expected[i].path;
    }
    EXPECT_TRUE(FindSaveLeftovers(u"other-name.txt").empty());
}

// A backup is named one only once it is whole on disk: a save that ends while the old
// content is copied (here it is looked at then, where the POSIX test kills the save)
// leaves it under a hidden name, found under each of the file's names as perhaps cut
// short; once whole it is found as the old content.
TEST_F(FilesTest, ABackupIsCalledTheOldContentOnlyOnceItIsWhole)
{
    Put(Path("a.txt"), "old content");
    HardLink(Path("a.txt"), Path("b.txt"));
    const struct {
        const char* label;
        FileCall at;
        int nth;
        LeftoverKind kind;
    } steps[] = {
        {"while the backup is written", FileCall::Write, 1, LeftoverKind::UnfinishedBackup},
        {"before the backup is flushed", FileCall::Flush, 1, LeftoverKind::UnfinishedBackup},
        {"while the new content is written", FileCall::Write, 2, LeftoverKind::Backup},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        std::vector<std::vector<SaveLeftover>> seen;
        int calls = 0;
        faults_.SetHook([&](FileCall call) {
            if (call == step.at && ++calls == step.nth)
                seen = {FindSaveLeftovers(U(Path("a.txt"))), FindSaveLeftovers(U(Path("b.txt")))};
        });
        WriteWholeFile(U(Path("a.txt")), {}, B("new"));
        faults_.SetHook({});
        ASSERT_EQ(seen.size(), 2u);
        for (const auto& found : seen) {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].kind, step.kind);
        }
        EXPECT_EQ(Listing(), (std::vector<std::string>{"a.txt", "b.txt"}));
    }
}

// A path longer than the old limit of 260 units is read, replaced and overwritten in
// place like any other; messages show it without the long form's prefix.
TEST_F(FilesTest, APathBeyondTheOldLimitWorksLikeAnyOther)
{
    std::string folder = dir_;
    for (int i = 0; folder.size() < 300; ++i) {
        folder += "\\slo\xC5\xBEka-" + std::string(40, static_cast<char>('a' + i));
        ASSERT_TRUE(CreateDirectoryW(W(U("\\\\?\\" + folder)), nullptr)) << GetLastError();
    }
    const std::string file = folder + "\\dlouh\xC3\xBD.txt";
    WriteWholeFile(U(file), {}, B("first"));
    WriteWholeFile(U(file), B("\xEF\xBB\xBF"), B("second"));
    EXPECT_EQ(ReadWholeFile(U(file)), B("\xEF\xBB\xBFsecond"));
    ASSERT_TRUE(CreateHardLinkW(W(U("\\\\?\\" + folder + "\\other.txt")), W(U("\\\\?\\" + file)), nullptr));
    WriteWholeFile(U(file), {}, B("third"));
    EXPECT_EQ(ReadWholeFile(U(folder + "\\other.txt")), B("third"));
    EXPECT_EQ(MessageOf<EFOpenError>([&] { ReadWholeFile(U(folder + "\\missing.txt")); }),
              "Cannot open file \"" + folder + "\\missing.txt\". " + SystemReason(Failure::MissingFile));
}

TEST_F(FilesTest, SameFileFollowsNamesAndLinks)
{
    Put(Path("a.txt"), "a");
    Put(Path("other.txt"), "o");
    HardLink(Path("a.txt"), Path("hard.txt"));
    const struct {
        std::string a;
        std::string b;
        bool same;
    } cases[] = {
        {"a.txt", Path("a.txt"), true},   {".\\sub\\..\\a.txt", "a.txt", true}, {"A.TXT", "a.txt", true},
        {"hard.txt", "a.txt", true},      {"other.txt", "a.txt", false},        {"missing.txt", "missing.txt", true},
        {"missing.txt", "a.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameFile(U(c.a), U(c.b)), c.same) << c.a << " / " << c.b;
}

TEST_F(FilesTest, ANameShownByADialogIsTheNameItself)
{
    // Windows names are UTF-16 already: nothing to match, even for a lone surrogate.
    for (const std::u16string name : {u"C:\\a\\b.txt", u"x\uFFFDy.txt", u"\xD800.txt"})
        EXPECT_EQ(ResolveShownFileName(name), name);
}

} // namespace
} // namespace ardelka
