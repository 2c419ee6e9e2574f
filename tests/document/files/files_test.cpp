// The file functions on POSIX systems: modes, owners, access control lists, FIFOs,
// /proc, names that are bytes. Their Windows counterparts are in win32/files_test.cpp.
#include "Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ByteLists.h"
#include "Errors.h"
#include "FileFaults.h"
#include "Unicode.h"

namespace ardelka {
namespace {

namespace fs = std::filesystem;
using fixtures::FileCall;
using fixtures::B;

std::u16string U(const std::string& path) { return FromUtf8(path); }

void Put(const std::string& path, std::string_view content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string Get(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct stat Stat(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path << ": " << std::strerror(errno);
    return st;
}

// The message of the error `action` raises, which must be of type E.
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

// The unprivileged user a child process becomes when the tests run as root.
constexpr uid_t kNobody = 65534;

// Runs action in a child process as an unprivileged user (as root, the child takes
// the ids of "nobody"; otherwise it keeps the caller's) and returns what it returned,
// or why it gave nothing back.
std::string AsUnprivilegedUser(const std::function<std::string()>& action)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string result;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            result = "cannot become nobody";
        else
            result = action();
        (void)!::write(channel[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return result;
}

// What WriteWholeFile says, or "" when it succeeds.
std::string SaveMessage(const std::u16string& name, std::string_view content)
{
    try {
        WriteWholeFile(name, {}, B(content));
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// A POSIX access control list as the kernel stores it in system.posix_acl_access.
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t perm;
    std::uint32_t id;
};
std::string AclValue(std::initializer_list<AclEntry> entries)
{
    std::string value;
    const auto put = [&value](std::uint32_t n, int bytes) {
        for (int i = 0; i < bytes; ++i)
            value += static_cast<char>((n >> (8 * i)) & 0xFF);
    };
    put(2, 4); // the format's version
    for (const AclEntry& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return value;
}
constexpr std::uint16_t kAclUserObj = 0x01, kAclUser = 0x02, kAclGroupObj = 0x04, kAclMask = 0x10, kAclOther = 0x20;
constexpr std::uint32_t kAclNoId = 0xFFFFFFFF;

// Every extended attribute of a file, by name.
std::map<std::string, std::string> Attributes(const std::string& path)
{
    std::map<std::string, std::string> attributes;
    std::vector<char> names(65536);
    const ssize_t size = ::listxattr(path.c_str(), names.data(), names.size());
    for (ssize_t at = 0; size > 0 && at < size;) {
        const std::string name(names.data() + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        std::vector<char> value(65536);
        const ssize_t n = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        attributes[name] = n >= 0 ? std::string(value.data(), static_cast<std::size_t>(n)) : "?";
    }
    return attributes;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ardelka-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // The working directory's own spelling, so that expected full paths match.
        dir_ = fs::canonical(pattern).string();
        oldCwd_ = fs::current_path();
        fs::current_path(dir_);
    }

    void TearDown() override
    {
        fs::current_path(oldCwd_);
        if (!mounted_.empty())
            ::umount2(mounted_.c_str(), MNT_DETACH);
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored))
            if (entry.is_directory(ignored))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir_, ignored);
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::vector<std::string> Listing(const std::string& folder = {}) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.empty() ? dir_ : folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
    fs::path oldCwd_;
    std::string mounted_;
    fixtures::FileFaults faults_;
};

// ---------------------------------------------------------------------------
// ExpandFileName

TEST_F(FilesTest, ExpandFileNameMakesFullPaths)
{
    const std::string parent = fs::path(dir_).parent_path().string();
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"a.txt", dir_ + "/a.txt"},
        {"./a.txt", dir_ + "/a.txt"},
        {"../a.txt", parent + "/a.txt"},
        {"sub/./x/../a.txt", dir_ + "/sub/a.txt"},
        {"/etc/hosts", "/etc/hosts"},
        {"/etc//x/../hosts", "/etc/hosts"},
        {"/..", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToUtf8(ExpandFileName(U(c.in))), c.out) << c.in;
}

// ---------------------------------------------------------------------------
// ReadWholeFile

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
}

TEST_F(FilesTest, ReadsARelativeNameFromTheWorkingDirectory)
{
    Put(Path("rel.txt"), "relative");
    EXPECT_EQ(ReadWholeFile(u"rel.txt"), B("relative"));
    EXPECT_EQ(MessageOf<EFOpenError>([] { ReadWholeFile(u"sub/../missing.txt"); }),
              "Cannot open file \"" + dir_ + "/missing.txt\". No such file or directory");
}

TEST_F(FilesTest, RefusesWhatIsNotAReadableRegularFile)
{
    fs::create_directory(Path("folder"));
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    const struct {
        std::string name;
        std::string reason;
    } cases[] = {
        {"missing.txt", "No such file or directory"},
        {"folder", "Is a directory"},
        // Nobody writes into the FIFO: opening it must neither block nor read.
        {"fifo", "Invalid argument"},
        {"missing-folder/a.txt", "No such file or directory"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EFOpenError>([&] { ReadWholeFile(U(Path(c.name))); }),
                  "Cannot open file \"" + Path(c.name) + "\". " + c.reason);
}

TEST_F(FilesTest, RefusesAFileWithoutReadPermission)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, which reads any file regardless of its permission bits";
    Put(Path("secret.txt"), "x");
    ASSERT_EQ(::chmod(Path("secret.txt").c_str(), 0), 0);
    EXPECT_EQ(MessageOf<EFOpenError>([&] { ReadWholeFile(U(Path("secret.txt"))); }),
              "Cannot open file \"" + Path("secret.txt") + "\". Permission denied");
}

TEST_F(FilesTest, RefusesTwoGibibytesBeforeReading)
{
    // Sparse: costs no disk, and reading it would take seconds and 2 GiB of memory.
    const int fd = ::open(Path("huge.bin").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 31), 0);
    ::close(fd);
    EXPECT_EQ(MessageOf<EFOpenError>([&] { ReadWholeFile(U(Path("huge.bin"))); }),
              "Cannot open file \"" + Path("huge.bin") + "\". File too large");
}

TEST_F(FilesTest, ReportsAFailedRead)
{
    Put(Path("f.txt"), "content");
    const struct {
        int error;
        std::string message; // empty: read as usual
    } cases[] = {
        {EIO, "Stream read error: Input/output error"},
        // The file ended before its size said it would.
        {0, "Stream read error"},
        {EINTR, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        faults_.Inject(FileCall::Read, 1, c.error);
        if (c.message.empty())
            EXPECT_EQ(ReadWholeFile(U(Path("f.txt"))), B("content"));
        else
            EXPECT_EQ(MessageOf<EReadError>([&] { ReadWholeFile(U(Path("f.txt"))); }), c.message);
        EXPECT_TRUE(faults_.Clear());
    }
}

// ---------------------------------------------------------------------------
// WriteWholeFile

TEST_F(FilesTest, WritesANewFileWithTheUsualPermissions)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    WriteWholeFile(U(Path("new.txt")), B("\xEF\xBB\xBF"), B("text\r\n"));
    EXPECT_EQ(Get(Path("new.txt")), "\xEF\xBB\xBFtext\r\n");
    EXPECT_EQ(Stat(Path("new.txt")).st_mode & 07777, 0666 & ~mask);
    EXPECT_EQ(Listing(), std::vector<std::string>{"new.txt"});
}

TEST_F(FilesTest, ReplacesAnExistingFileKeepingItsMode)
{
    Put(Path("f.txt"), "old content that is longer than the new one");
    ASSERT_EQ(::chmod(Path("f.txt").c_str(), 0640), 0);
    WriteWholeFile(U(Path("f.txt")), {}, B("new"));
    EXPECT_EQ(Get(Path("f.txt")), "new");
    EXPECT_EQ(Stat(Path("f.txt")).st_mode & 07777, 0640u);
    EXPECT_EQ(Listing(), std::vector<std::string>{"f.txt"});

    // Relative names are written against the working directory.
    WriteWholeFile(u"./f.txt", B("P"), B("again"));
    EXPECT_EQ(Get(Path("f.txt")), "Pagain");
}

TEST_F(FilesTest, WritesThroughASymbolicLink)
{
    fs::create_directory(Path("real"));
    Put(Path("real/target.txt"), "old");
    ASSERT_EQ(::symlink("real/target.txt", Path("link.txt").c_str()), 0);
    WriteWholeFile(U(Path("link.txt")), {}, B("new"));
    EXPECT_TRUE(S_ISLNK(Stat(Path("link.txt")).st_mode));
    EXPECT_EQ(Get(Path("real/target.txt")), "new");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"link.txt", "real"}));
    EXPECT_EQ(Listing(Path("real")), std::vector<std::string>{"target.txt"});
}

TEST_F(FilesTest, OverwritesAHardLinkedFileInPlace)
{
    Put(Path("a.txt"), "old");
    ASSERT_EQ(::link(Path("a.txt").c_str(), Path("b.txt").c_str()), 0);
    const ino_t inode = Stat(Path("a.txt")).st_ino;
    WriteWholeFile(U(Path("a.txt")), {}, B("new content"));
    EXPECT_EQ(Stat(Path("a.txt")).st_ino, inode);
    EXPECT_EQ(Stat(Path("a.txt")).st_nlink, 2u);
    EXPECT_EQ(Get(Path("b.txt")), "new content");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(FilesTest, OverwritesInPlaceWhenTheOwnerCannotBeKept)
{
    Put(Path("f.txt"), "old");
    const ino_t inode = Stat(Path("f.txt")).st_ino;
    faults_.Inject(FileCall::KeepOwner, 1, EPERM);
    WriteWholeFile(U(Path("f.txt")), {}, B("new"));
    EXPECT_TRUE(faults_.Clear());
    EXPECT_EQ(Stat(Path("f.txt")).st_ino, inode);
    EXPECT_EQ(Get(Path("f.txt")), "new");
    EXPECT_EQ(Listing(), std::vector<std::string>{"f.txt"});
}

TEST_F(FilesTest, RefusesToCreateWithoutChangingAnything)
{
    Put(Path("readonly.txt"), "keep me");
    ASSERT_EQ(::chmod(Path("readonly.txt").c_str(), 0444), 0);
    fs::create_directory(Path("folder"));
    const auto before = Listing();
    const struct {
        std::string name;
        std::string reason;
    } cases[] = {
        // Refused even for root, who could write it.
        {"readonly.txt", "Permission denied"}, {"missing/new.txt", "No such file or directory"},
        {"folder", "Is a directory"},          {"folder/", "Is a directory"},
        {"readonly.txt/x", "Not a directory"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EFCreateError>([&] { WriteWholeFile(U(Path(c.name)), {}, B("new")); }),
                  "Cannot create file \"" + Path(c.name) + "\". " + c.reason);
    EXPECT_EQ(Get(Path("readonly.txt")), "keep me");
    EXPECT_EQ(Stat(Path("readonly.txt")).st_mode & 07777, 0444u);
    EXPECT_EQ(Listing(), before);
    EXPECT_TRUE(Listing(Path("folder")).empty());
}

TEST_F(FilesTest, RefusesToCreateInAReadOnlyFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, which may create files in any folder";
    fs::create_directory(Path("ro"));
    ASSERT_EQ(::chmod(Path("ro").c_str(), 0555), 0);
    EXPECT_EQ(MessageOf<EFCreateError>([&] { WriteWholeFile(U(Path("ro/new.txt")), {}, B("x")); }),
              "Cannot create file \"" + Path("ro/new.txt") + "\". Permission denied");
    EXPECT_TRUE(Listing(Path("ro")).empty());
}

TEST_F(FilesTest, AFullDiskLeavesTheOldFileIntact)
{
    fs::create_directory(Path("small"));
    if (::mount("tmpfs", Path("small").c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << ")";
    mounted_ = Path("small");
    const std::string old(16 * 1024, 'o');
    Put(Path("small/f.txt"), old);
    const Bytes tooMuch(256 * 1024, 'n');
    EXPECT_EQ(MessageOf<EWriteError>([&] { WriteWholeFile(U(Path("small/f.txt")), B("\xFF\xFE"), tooMuch); }),
              "Stream write error: No space left on device");
    EXPECT_EQ(Get(Path("small/f.txt")), old);
    EXPECT_EQ(Listing(Path("small")), std::vector<std::string>{"f.txt"});

    // A hard-linked file needs room for its backup first; without it, it stays as it was.
    ASSERT_EQ(::link(Path("small/f.txt").c_str(), Path("small/g.txt").c_str()), 0);
    Put(Path("small/filler"), std::string(40 * 1024, 'x'));
    EXPECT_EQ(MessageOf<EWriteError>([&] { WriteWholeFile(U(Path("small/f.txt")), {}, B("new")); }),
              "Stream write error: No space left on device");
    EXPECT_EQ(Get(Path("small/g.txt")), old);
    EXPECT_EQ(Listing(Path("small")), (std::vector<std::string>{"f.txt", "filler", "g.txt"}));
}

// Every system call of a replacing write fails once in turn: each failure is
// reported and leaves the file exactly as it was.
TEST_F(FilesTest, AFailedReplaceLeavesTheOldFile)
{
    const std::string old = "old content";
    for (const FileCall call : {FileCall::Write, FileCall::Flush, FileCall::SyncFolder, FileCall::Rename}) {
        int failures = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(call) << ", n " << n);
            Put(Path("f.txt"), old);
            ASSERT_EQ(::chmod(Path("f.txt").c_str(), 0640), 0);
            faults_.Inject(call, n, EIO);
            std::string message;
            try {
                WriteWholeFile(U(Path("f.txt")), B("\xEF\xBB\xBF"), B("new"));
            } catch (const EWriteError& e) {
                message = e.what();
            }
            if (!faults_.Clear()) {
                EXPECT_EQ(message, "");
                break;
            }
            EXPECT_EQ(Listing(), std::vector<std::string>{"f.txt"});
            EXPECT_EQ(Stat(Path("f.txt")).st_mode & 07777, 0640u);
            if (message.empty()) {
                // Only the folder's sync after the rename may fail unreported: the file is already in place.
                EXPECT_EQ(call, FileCall::SyncFolder);
                EXPECT_EQ(Get(Path("f.txt")), "\xEF\xBB\xBFnew");
                continue;
            }
            ++failures;
            EXPECT_EQ(message, "Stream write error: Input/output error");
            EXPECT_EQ(Get(Path("f.txt")), old);
        }
        // The preamble and the text are written apart; one sync; one rename; the folder's
        // sync reports nothing.
        EXPECT_GE(failures, call == FileCall::Write ? 2 : call == FileCall::SyncFolder ? 0 : 1);
    }

    // A write that moves nothing has no reason to report.
    Put(Path("f.txt"), old);
    faults_.Inject(FileCall::Write, 1, 0);
    EXPECT_EQ(MessageOf<EWriteError>([&] { WriteWholeFile(U(Path("f.txt")), {}, B("new")); }), "Stream write error");
    EXPECT_TRUE(faults_.Clear());
    EXPECT_EQ(Get(Path("f.txt")), old);
    EXPECT_EQ(Listing(), std::vector<std::string>{"f.txt"});
}

// The same for a file overwritten in place (it has a second name): every system
// call of the path fails once in turn, in the backup, in the new content, in
// setting the length and in the sync. Each failure is reported, the backup is
// copied back, and the file holds exactly its old bytes with no backup left.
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
             {FileCall::Read, FileCall::Write, FileCall::SetLength, FileCall::Flush, FileCall::SyncFolder,
              FileCall::Rename}) {
            for (int n = 1;; ++n) {
                SCOPED_TRACE(testing::Message() << content.label << ", call " << static_cast<int>(call) << ", n " << n);
                for (const auto& name : Listing())
                    fs::remove(Path(name));
                Put(Path("a.txt"), old);
                ASSERT_EQ(::link(Path("a.txt").c_str(), Path("b.txt").c_str()), 0);
                const ino_t inode = Stat(Path("a.txt")).st_ino;
                faults_.Inject(call, n, EIO);
                std::string message;
                try {
                    WriteWholeFile(U(Path("a.txt")), B(content.preamble), B(content.text));
                } catch (const EWriteError& e) {
                    message = e.what();
                }
                const bool hit = faults_.Clear();
                EXPECT_EQ(Stat(Path("a.txt")).st_ino, inode);
                EXPECT_EQ(Stat(Path("b.txt")).st_ino, inode);
                EXPECT_EQ(Listing(), (std::vector<std::string>{"a.txt", "b.txt"}));
                if (!hit) {
                    EXPECT_EQ(message, "");
                    EXPECT_EQ(Get(Path("b.txt")), content.preamble + content.text);
                    break;
                }
                ++failures;
                EXPECT_EQ(message, "Stream write error: Input/output error");
                EXPECT_EQ(Get(Path("a.txt")), old);
            }
        }
        // Backup: read, write, read to the end, sync, its rename once whole, folder sync. New
        // content: the mark's write (when there is a mark), the text's write, the length, the sync.
        EXPECT_EQ(failures, content.preamble.empty() ? 9 : 10) << content.label;
    }
}

// The other file overwritten in place, one whose owner a new file could not keep:
// a failed write of its text puts it back the same way.
TEST_F(FilesTest, AFailedOverwriteOfAFileWithAnotherOwnerRestoresIt)
{
    Put(Path("f.txt"), "old content");
    const ino_t inode = Stat(Path("f.txt")).st_ino;
    faults_.Inject(FileCall::KeepOwner, 1, EPERM);
    faults_.Add(FileCall::Write, 3, ENOSPC); // the backup, the mark, then the text
    EXPECT_EQ(MessageOf<EWriteError>([&] { WriteWholeFile(U(Path("f.txt")), B("\xEF\xBB\xBF"), B("new")); }),
              "Stream write error: No space left on device");
    EXPECT_TRUE(faults_.Clear());
    EXPECT_EQ(Get(Path("f.txt")), "old content");
    EXPECT_EQ(Stat(Path("f.txt")).st_ino, inode);
    EXPECT_EQ(Listing(), std::vector<std::string>{"f.txt"});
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
        // The file's bytes afterwards.
        std::string file;
    } cases[] = {
        // The text's write fails, and so does every write after it: the new mark went over
        // the old bytes, the rest of the old content is still there, nothing was cut off.
        {"the text's write, then the restore's write", {{FileCall::Write, 3, 100}}, "\xEF\xBB\xBF content"},
        // The restore's bytes went back; only its length could not be made sure of.
        {"the length, then the restore's length", {{FileCall::SetLength, 1, 2}}, "old content"},
        {"the sync, then the restore's sync", {{FileCall::Flush, 2, 2}}, "old content"},
        {"the text's write, then the restore's read",
         {{FileCall::Write, 3, 1}, {FileCall::Read, 3, 1}},
         "\xEF\xBB\xBF content"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& name : Listing())
            fs::remove(Path(name));
        Put(Path("a.txt"), old);
        ASSERT_EQ(::link(Path("a.txt").c_str(), Path("b.txt").c_str()), 0);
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
        EXPECT_EQ(message,
                  "Stream write error: Input/output error. Původní obsah souboru je uložen v \"" + Path(backup) + "\"");
        EXPECT_EQ(Get(Path("a.txt")), c.file);
        EXPECT_EQ(Get(Path("b.txt")), Get(Path("a.txt")));
    }
}

// A real full disk: the backup fits, the new content does not. The file is put
// back as it was and no backup is left.
TEST_F(FilesTest, AFullDiskDuringAnOverwriteInPlaceRestoresTheFile)
{
    fs::create_directory(Path("small"));
    if (::mount("tmpfs", Path("small").c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << ")";
    mounted_ = Path("small");
    std::string old;
    for (int i = 0; old.size() < 16 * 1024; ++i)
        old += "line " + std::to_string(i) + "\r\n";
    Put(Path("small/f.txt"), old);
    ASSERT_EQ(::link(Path("small/f.txt").c_str(), Path("small/g.txt").c_str()), 0);
    const Bytes tooMuch(256 * 1024, 'n');
    EXPECT_EQ(MessageOf<EWriteError>([&] { WriteWholeFile(U(Path("small/f.txt")), B("\xFF\xFE"), tooMuch); }),
              "Stream write error: No space left on device");
    EXPECT_EQ(Get(Path("small/f.txt")), old);
    EXPECT_EQ(Stat(Path("small/f.txt")).st_nlink, 2u);
    EXPECT_EQ(Listing(Path("small")), (std::vector<std::string>{"f.txt", "g.txt"}));

    // What fits is written whole.
    WriteWholeFile(U(Path("small/f.txt")), {}, B("short"));
    EXPECT_EQ(Get(Path("small/g.txt")), "short");
    EXPECT_EQ(Listing(Path("small")), (std::vector<std::string>{"f.txt", "g.txt"}));
}

// ---------------------------------------------------------------------------
// Symbolic links in shared folders

// In a sticky folder that anyone may write to, a link is followed only when it belongs
// to the one who saves or to the folder's owner, as the kernel follows links there;
// elsewhere every link is followed. That holds for a link in the file's place and for
// one in a folder's place on the way to it. A link that is not followed writes nothing.
TEST_F(FilesTest, ALinkInASharedFolderIsFollowedOnlyWhenItsOwnerMayBeTrusted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link another owner needs root";
    constexpr uid_t kFolderOwner = 1234;
    constexpr uid_t kStranger = 4321;
    const struct {
        const char* label;
        mode_t folderMode;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {"shared folder, my link", 01777, 0, true},
        {"shared folder, the folder owner's link", 01777, kFolderOwner, true},
        {"shared folder, a stranger's link", 01777, kStranger, false},
        {"sticky folder only its owner writes, my link", 01755, 0, true},
        {"sticky folder only its owner writes, the folder owner's link", 01755, kFolderOwner, true},
        {"sticky folder only its owner writes, a stranger's link", 01755, kStranger, true},
        {"folder anyone writes, not sticky, my link", 0777, 0, true},
        {"folder anyone writes, not sticky, the folder owner's link", 0777, kFolderOwner, true},
        {"folder anyone writes, not sticky, a stranger's link", 0777, kStranger, true},
        {"ordinary folder, my link", 0755, 0, true},
        {"ordinary folder, the folder owner's link", 0755, kFolderOwner, true},
        {"ordinary folder, a stranger's link", 0755, kStranger, true},
    };
    const struct {
        const char* label;
        std::string link;   // made in the shared folder
        std::string points; // to this
        std::string saved;  // the name saved, through the link
    } places[] = {
        {"a link in the file's place", "shared/notes.txt", Path("private/target.txt"), "shared/notes.txt"},
        {"a link in a folder's place", "shared/sub", Path("private"), "shared/sub/target.txt"},
    };
    fs::create_directory(Path("private"));
    for (const auto& place : places) {
        for (const auto& c : cases) {
            for (const bool targetExists : {true, false}) {
                SCOPED_TRACE(testing::Message() << place.label << ", " << c.label
                                                << (targetExists ? ", target exists" : ", no target yet"));
                fs::remove_all(Path("shared"));
                fs::remove(Path("private/target.txt"));
                fs::create_directory(Path("shared"));
                ASSERT_EQ(::chown(Path("shared").c_str(), kFolderOwner, kFolderOwner), 0);
                ASSERT_EQ(::chmod(Path("shared").c_str(), c.folderMode), 0);
                if (targetExists)
                    Put(Path("private/target.txt"), "secret");
                ASSERT_EQ(::symlink(place.points.c_str(), Path(place.link).c_str()), 0);
                ASSERT_EQ(::lchown(Path(place.link).c_str(), c.linkOwner, c.linkOwner), 0);

                const std::string message = SaveMessage(U(Path(place.saved)), "mine");
                if (c.followed) {
                    EXPECT_EQ(message, "");
                    EXPECT_EQ(Get(Path("private/target.txt")), "mine");
                } else {
                    EXPECT_EQ(message, "Cannot create file \"" + Path(place.saved) + "\". Permission denied");
                    EXPECT_EQ(fs::exists(Path("private/target.txt")), targetExists);
                    if (targetExists) {
                        EXPECT_EQ(Get(Path("private/target.txt")), "secret");
                    }
                    EXPECT_TRUE(FindSaveLeftovers(U(Path(place.saved))).empty());
                }
                EXPECT_TRUE(S_ISLNK(Stat(Path(place.link)).st_mode));
                EXPECT_EQ(Listing(Path("shared")), std::vector<std::string>{fs::path(place.link).filename()});
                EXPECT_EQ(
                    Listing(Path("private")),
                    (c.followed || targetExists ? std::vector<std::string>{"target.txt"} : std::vector<std::string>{}));
            }
        }
    }
}

// The name is walked once, and the save writes through the folders it found: a folder
// swapped for a link while the save runs (here while the old content goes into its
// backup) does not take the new content elsewhere.
TEST_F(FilesTest, AFolderSwappedForALinkDuringTheSaveDoesNotTurnTheWrite)
{
    fs::create_directory(Path("private"));
    Put(Path("private/f.txt"), "secret");
    fs::create_directory(Path("sub"));
    Put(Path("sub/f.txt"), "old");
    ASSERT_EQ(::link(Path("sub/f.txt").c_str(), Path("sub/g.txt").c_str()), 0); // written in place
    bool swapped = false;
    faults_.SetHook([&](FileCall call) {
        if (call != FileCall::Write || swapped)
            return;
        swapped = true;
        ASSERT_EQ(::rename(Path("sub").c_str(), Path("away").c_str()), 0);
        ASSERT_EQ(::symlink(Path("private").c_str(), Path("sub").c_str()), 0);
    });
    const std::string message = SaveMessage(U(Path("sub/f.txt")), "new");
    faults_.SetHook({});
    ASSERT_TRUE(swapped);
    EXPECT_EQ(message, "");
    EXPECT_EQ(Get(Path("private/f.txt")), "secret");
    EXPECT_EQ(Get(Path("away/f.txt")), "new");
    EXPECT_EQ(Get(Path("away/g.txt")), "new");
    EXPECT_EQ(Listing(Path("private")), std::vector<std::string>{"f.txt"});
    EXPECT_EQ(Listing(Path("away")), (std::vector<std::string>{"f.txt", "g.txt"}));
}

// The longest name a folder takes (255 bytes) leaves room for the names of its side
// files: replaced, and written in place with a backup that names its identity.
TEST_F(FilesTest, AFileWithTheLongestNameIsSaved)
{
    const std::string name = std::string(253, 'n') + "\xC5\xBE"; // a character cut nowhere
    Put(Path(name), "old");
    WriteWholeFile(U(Path(name)), {}, B("replaced"));
    EXPECT_EQ(Get(Path(name)), "replaced");
    ASSERT_EQ(::link(Path(name).c_str(), Path("other.txt").c_str()), 0);
    std::vector<std::string> backups;
    faults_.SetHook([&](FileCall call) {
        if (call == FileCall::SetLength)
            backups = Listing();
    });
    WriteWholeFile(U(Path(name)), {}, B("in place"));
    faults_.SetHook({});
    EXPECT_EQ(Get(Path("other.txt")), "in place");
    ASSERT_EQ(backups.size(), 3u) << "the backup beside the file while it is written";
    EXPECT_TRUE(backups[0].starts_with(std::string(190, 'n') + '.') && backups[0].ends_with(".bak")) << backups[0];
    EXPECT_EQ(Listing(), (std::vector<std::string>{name, "other.txt"}));
}

// A name as long as the system lets a file be opened by (4,095 bytes) can be saved: the
// side files beside it are reached from their folder, not by a longer name.
TEST_F(FilesTest, AFileWithTheLongestPathThatOpensIsSaved)
{
    std::string folder = dir_;
    while (folder.size() < PATH_MAX - 200) {
        folder += '/' + std::string(std::min<std::size_t>(200, PATH_MAX - 200 - folder.size()), 'd');
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0) << std::strerror(errno);
    }
    const std::string file = folder + '/' + std::string(PATH_MAX - 1 - folder.size() - 1, 'f');
    ASSERT_EQ(file.size(), std::size_t{PATH_MAX - 1});
    Put(file, "old");
    ASSERT_EQ(ReadWholeFile(U(file)), B("old"));
    WriteWholeFile(U(file), B("\xEF\xBB\xBF"), B("replaced"));
    EXPECT_EQ(Get(file), "\xEF\xBB\xBFreplaced");

    // With a second name it is written in place, its backup beside it.
    const std::string other = folder + "/other.txt";
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    WriteWholeFile(U(file), {}, B("in place"));
    EXPECT_EQ(Get(other), "in place");
    EXPECT_EQ(Listing(folder), (std::vector<std::string>{fs::path(file).filename(), "other.txt"}));
    EXPECT_TRUE(FindSaveLeftovers(U(file)).empty());
}

// ---------------------------------------------------------------------------
// Extended attributes and access control lists

// The new file gets exactly the old one's attributes: its access control list, its
// user attributes, and none that it would inherit from its folder. Where one cannot be
// set, the file is written in place instead, which keeps them all.
TEST_F(FilesTest, AReplacedFileKeepsItsAttributesAndAccessControlList)
{
    // rw- for the owner, nothing for "nobody", r-- for the rest: nobody may not read it.
    const std::string acl = AclValue({{kAclUserObj, 6, kAclNoId},
                                      {kAclUser, 0, kNobody},
                                      {kAclGroupObj, 4, kAclNoId},
                                      {kAclMask, 4, kAclNoId},
                                      {kAclOther, 4, kAclNoId}});
    // The folder hands every new file an entry that lets nobody write.
    const std::string folderDefault = AclValue({{kAclUserObj, 7, kAclNoId},
                                                {kAclUser, 7, kNobody},
                                                {kAclGroupObj, 5, kAclNoId},
                                                {kAclMask, 7, kAclNoId},
                                                {kAclOther, 5, kAclNoId}});
    const struct {
        const char* label;
        std::map<std::string, std::string> attributes;
        bool settingFails;
    } cases[] = {
        {"an access control list", {{"system.posix_acl_access", acl}}, false},
        {"a user attribute", {{"user.origin", "scanner 7"}}, false},
        {"both", {{"system.posix_acl_access", acl}, {"user.origin", "x"}}, false},
        {"none", {}, false},
        {"an attribute that cannot be set", {{"system.posix_acl_access", acl}, {"user.origin", "x"}}, true},
    };
    fs::create_directory(Path("folder"));
    if (::setxattr(Path("folder").c_str(), "system.posix_acl_default", folderDefault.data(), folderDefault.size(), 0) !=
        0)
        GTEST_SKIP() << "this file system takes no access control lists (" << std::strerror(errno) << ")";
    const std::string file = Path("folder/f.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(file);
        Put(file, "old");
        ASSERT_EQ(::removexattr(file.c_str(), "system.posix_acl_access"), 0) << "inherited from the folder";
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        for (const auto& [name, value] : c.attributes)
            ASSERT_EQ(::setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << name;
        const auto before = Attributes(file);
        const mode_t mode = Stat(file).st_mode;
        const ino_t inode = Stat(file).st_ino;
        if (c.settingFails)
            faults_.Inject(FileCall::KeepAccess, 1, EPERM);
        WriteWholeFile(U(file), {}, B("new"));
        EXPECT_EQ(faults_.Clear(), c.settingFails);
        EXPECT_EQ(Get(file), "new");
        EXPECT_EQ(Attributes(file), before);
        EXPECT_EQ(Stat(file).st_mode, mode);
        EXPECT_EQ(Stat(file).st_ino == inode, c.settingFails) << "replaced unless an attribute could not be set";
        EXPECT_EQ(Listing(Path("folder")), std::vector<std::string>{"f.txt"});
    }
}

// ---------------------------------------------------------------------------
// A writable file in a folder that takes no new file

// An unprivileged user may write the file but not create the temporary file beside
// it: the file is written in place, its backup kept in the user's cache folder for as
// long as the write lasts, and put back from there when the write fails.
TEST_F(FilesTest, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace)
{
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    fs::create_directory(Path("ro"));
    fs::create_directory(Path("cache"));
    Put(Path("ro/f.txt"), "old content");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(Path("ro/f.txt").c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(Path("cache").c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chmod(Path("ro").c_str(), 0555), 0);
    const ino_t inode = Stat(Path("ro/f.txt")).st_ino;
    const std::string cache = Path("cache");
    const std::u16string file = U(Path("ro/f.txt"));

    const std::string written = AsUnprivilegedUser([&] {
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        return SaveMessage(file, "new");
    });
    EXPECT_EQ(written, "");
    EXPECT_EQ(Get(Path("ro/f.txt")), "new");
    EXPECT_EQ(Stat(Path("ro/f.txt")).st_ino, inode);
    EXPECT_EQ(Listing(Path("ro")), std::vector<std::string>{"f.txt"});
    EXPECT_TRUE(Listing(Path("cache/ardelka/backups")).empty()) << "the backup goes once the file is written";

    const std::string failed = AsUnprivilegedUser([&] {
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        faults_.Inject(FileCall::Write, 2, ENOSPC); // the backup's write, then the new content's
        return SaveMessage(file, "newer content");
    });
    EXPECT_EQ(failed, "Stream write error: No space left on device");
    EXPECT_EQ(Get(Path("ro/f.txt")), "new");
    EXPECT_TRUE(Listing(Path("cache/ardelka/backups")).empty());

    // Nowhere to keep a backup: nothing is written.
    const std::string nowhere = AsUnprivilegedUser([&] {
        ::unsetenv("XDG_CACHE_HOME");
        ::unsetenv("HOME");
        return SaveMessage(file, "lost");
    });
    EXPECT_EQ(nowhere, "Cannot create file \"" + Path("ro/f.txt") + "\". Permission denied");
    EXPECT_EQ(Get(Path("ro/f.txt")), "new");
}

// The same for a new account whose cache folder does not exist yet: it is made, with
// the folders above it that are missing, each readable by the user alone.
TEST_F(FilesTest, TheCacheFolderIsMadeWhenMissing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder the user may not write in, holding a file the user may, needs root to make";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    fs::create_directory(Path("ro"));
    fs::create_directory(Path("home"));
    Put(Path("ro/f.txt"), "old");
    ASSERT_EQ(::chown(Path("ro/f.txt").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(Path("home").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(Path("ro").c_str(), 0555), 0);
    const std::u16string file = U(Path("ro/f.txt"));
    const struct {
        const char* label;
        const char* xdgCacheHome; // nullptr: unset, the cache is $HOME/.cache
        std::vector<std::string> made;
    } cases[] = {
        {"a fresh home", nullptr, {"home/.cache", "home/.cache/ardelka", "home/.cache/ardelka/backups"}},
        {"a cache folder named below missing folders", "home/a/b/cache",
         {"home/a", "home/a/b", "home/a/b/cache", "home/a/b/cache/ardelka", "home/a/b/cache/ardelka/backups"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string home = Path("home");
        const std::string cache = c.xdgCacheHome != nullptr ? Path(c.xdgCacheHome) : std::string();
        const std::string written = AsUnprivilegedUser([&] {
            ::umask(022);
            ::setenv("HOME", home.c_str(), 1);
            if (cache.empty())
                ::unsetenv("XDG_CACHE_HOME");
            else
                ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
            return SaveMessage(file, c.label);
        });
        EXPECT_EQ(written, "");
        EXPECT_EQ(Get(Path("ro/f.txt")), c.label);
        for (const std::string& made : c.made) {
            const struct stat st = Stat(Path(made));
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << made;
            EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
            EXPECT_EQ(st.st_uid, kNobody) << made;
        }
        EXPECT_TRUE(Listing(Path(c.made.back())).empty()) << "the backup goes once the file is written";
    }
}

// ---------------------------------------------------------------------------
// What interrupted saves leave

TEST_F(FilesTest, FindsWhatInterruptedSavesLeftBesideAFile)
{
    fs::create_directory(Path("cache"));
    ::setenv("XDG_CACHE_HOME", Path("cache").c_str(), 1);
    Put(Path("notes.txt"), "mixed");
    const struct stat st = Stat(Path("notes.txt"));
    const std::string identity = std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
    fs::create_directories(Path("cache/ardelka/backups"));
    const struct {
        std::string name;
        std::string content;
        long long time;
    } files[] = {
        {"notes.txt.k3j2h1g0.bak", "old whole", 1000},
        {".notes.txt.a8d7f6e5.tmp", "new", 3000},
        {"cache/ardelka/backups/notes.txt." + identity + ".zz00zz00.bak", "old in the cache", 2000},
        {".notes.txt.b1b2b3b4.bak", "old, cut", 4000},
        // Saved under another of the file's names, which it had then:
        {"hard.txt." + identity + ".c1c2c3c4.bak", "old of hard.txt", 5000},
        {".hard.txt." + identity + ".d1d2d3d4.bak", "old of hard", 6000},
        {"cache/ardelka/backups/hard.txt." + identity + ".e1e2e3e4.bak", "cached old of hard.txt", 7000},
        // Not ours, or not of this file:
        {"hard.txt.1-2.f1f2f3f4.bak", "a file of another identity", 0},
        {".hard.txt.g1g2g3g4.tmp", "another file's new content", 0},
        {"notes.txt.abc.bak", "short tag", 0},
        {"notes.txt.ABCD1234.bak", "capitals", 0},
        {"notes.txt.abcd1234.bak.x", "more after", 0},
        {"notes.txt.abcd1234.tmp", "a temporary file that is not hidden", 0},
        {"other.txt.abcd1234.bak", "another file's", 0},
        {"cache/ardelka/backups/notes.txt.1-2.zz00zz00.bak", "another file of that name", 0},
    };
    for (const auto& f : files) {
        Put(Path(f.name), f.content);
        const struct timespec times[2] = {{f.time, 0}, {f.time, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, Path(f.name).c_str(), times, 0), 0);
    }
    fs::create_directory(Path("notes.txt.dir00000.bak")); // a folder is no left-over

    const std::vector<SaveLeftover> found = FindSaveLeftovers(u"notes.txt");
    ::unsetenv("XDG_CACHE_HOME");
    const struct {
        std::string path;
        std::uint64_t size;
        long long time;
        LeftoverKind kind;
    } expected[] = {
        {Path("notes.txt.k3j2h1g0.bak"), 9, 1000, LeftoverKind::Backup},
        {Path("cache/ardelka/backups/notes.txt." + identity + ".zz00zz00.bak"), 16, 2000, LeftoverKind::Backup},
        {Path(".notes.txt.a8d7f6e5.tmp"), 3, 3000, LeftoverKind::NewContent},
        {Path(".notes.txt.b1b2b3b4.bak"), 8, 4000, LeftoverKind::UnfinishedBackup},
        {Path("hard.txt." + identity + ".c1c2c3c4.bak"), 15, 5000, LeftoverKind::Backup},
        {Path(".hard.txt." + identity + ".d1d2d3d4.bak"), 11, 6000, LeftoverKind::UnfinishedBackup},
        {Path("cache/ardelka/backups/hard.txt." + identity + ".e1e2e3e4.bak"), 22, 7000, LeftoverKind::Backup},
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

// A save killed for real at each dangerous step: what it leaves beside the file is
// found, under each of the file's names, and holds what the warning will say it holds.
// A backup cut short is never taken for the whole old content.
TEST_F(FilesTest, ASaveKilledHalfWayLeavesWhatTheNextLoadFinds)
{
    // More than one piece of the backup's copy, so that a backup can be cut between two.
    std::string old;
    for (int i = 0; old.size() < 1536 * 1024; ++i)
        old += "old line " + std::to_string(i) + "\r\n";
    const std::string fresh = "new, shorter content\r\n";
    constexpr std::size_t kCopyPiece = std::size_t{1} << 20;
    const struct {
        const char* label;
        bool hardLinked;
        FileCall killedAt;
        int nth; // the call of that kind that never runs
        std::string file;     // the file's bytes afterwards
        std::string leftover; // the left-over's bytes
        LeftoverKind kind;
    } cases[] = {
        // Overwritten in place, killed while the old content is copied into the backup.
        {"in place, within the backup", true, FileCall::Write, 2, old, old.substr(0, kCopyPiece),
         LeftoverKind::UnfinishedBackup},
        // Killed when all of the backup is written but not yet on disk.
        {"in place, before the backup's sync", true, FileCall::Flush, 1, old, old, LeftoverKind::UnfinishedBackup},
        // Killed before its length is set: new bytes over the old ones, the backup whole.
        {"in place, before the length", true, FileCall::SetLength, 1, fresh + old.substr(fresh.size()), old,
         LeftoverKind::Backup},
        // Replaced, killed before the rename: the one complete new copy is the temporary file.
        {"replaced, before the rename", false, FileCall::Rename, 1, old, fresh, LeftoverKind::NewContent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& name : Listing())
            fs::remove(Path(name));
        Put(Path("a.txt"), old);
        if (c.hardLinked) {
            ASSERT_EQ(::link(Path("a.txt").c_str(), Path("b.txt").c_str()), 0);
        }
        const pid_t child = ::fork();
        if (child == 0) {
            const FileCall killedAt = c.killedAt;
            int seen = 0;
            faults_.SetHook([killedAt, nth = c.nth, &seen](FileCall call) {
                if (call == killedAt && ++seen == nth)
                    ::raise(SIGKILL);
            });
            try {
                WriteWholeFile(U(Path("a.txt")), {}, B(fresh));
            } catch (...) {}
            ::_exit(0); // not killed: the parent sees a normal exit
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed";
        EXPECT_EQ(Get(Path("a.txt")), c.file);
        for (const char* name : {"a.txt", "b.txt"}) {
            if (!c.hardLinked && std::string(name) == "b.txt")
                continue;
            SCOPED_TRACE(name);
            const std::vector<SaveLeftover> found = FindSaveLeftovers(U(Path(name)));
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(Get(ToUtf8(found[0].fileName)) == c.leftover, true);
            EXPECT_EQ(found[0].size, c.leftover.size());
            EXPECT_EQ(found[0].kind, c.kind);
        }
    }
}

// ---------------------------------------------------------------------------
// Files that report no size

TEST_F(FilesTest, ReadsAKernelFileThatReportsNoSizeToItsEnd)
{
    const std::string status = "/proc/self/status";
    struct stat st {};
    if (::stat(status.c_str(), &st) != 0)
        GTEST_SKIP() << "no /proc here";
    ASSERT_EQ(st.st_size, 0) << "the case this test is about";
    const Bytes content = ReadWholeFile(U(status));
    const std::string text(content.begin(), content.end());
    EXPECT_TRUE(text.starts_with("Name:")) << text;
    EXPECT_NE(text.find("\nPid:"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\n"));

    // The size limit holds while reading too: a file that turns out that large is refused.
    detail::SetFileSizeLimit(64);
    EXPECT_EQ(MessageOf<EFOpenError>([&] { ReadWholeFile(U(status)); }),
              "Cannot open file \"/proc/self/status\". File too large");
    Put(Path("small.txt"), std::string(63, 'x'));
    EXPECT_EQ(ReadWholeFile(U(Path("small.txt"))).size(), 63u);
    detail::SetFileSizeLimit(0);
    EXPECT_EQ(detail::FileSizeLimit(), std::uint64_t{1} << 31);
}

// ---------------------------------------------------------------------------
// Names that are not valid UTF-8

TEST_F(FilesTest, ANameThatDoesNotDecodeReachesThatVeryFile)
{
    const std::string raw = Path("\xE8"
                                 "aj.txt");
    Put(raw, "x");
    const std::u16string name = FileNameFromBytes(raw);
    EXPECT_EQ(ReadWholeFile(name), B("x"));
    WriteWholeFile(name, {}, B("saved"));
    EXPECT_EQ(Get(raw), "saved");
    EXPECT_EQ(Listing(),
              std::vector<std::string>{"\xE8"
                                       "aj.txt"});

    // Messages show the byte as U+FFFD.
    ASSERT_EQ(::chmod(raw.c_str(), 0444), 0);
    EXPECT_EQ(MessageOf<EFCreateError>([&] { WriteWholeFile(name, {}, B("no")); }),
              "Cannot create file \"" +
                  Path("\xEF\xBF\xBD"
                       "aj.txt") +
                  "\". Permission denied");
    EXPECT_EQ(MessageOf<EFOpenError>([&] {
                  ReadWholeFile(FileNameFromBytes(Path("\xE9"
                                                       "x.txt")));
              }),
              "Cannot open file \"" +
                  Path("\xEF\xBF\xBD"
                       "x.txt") +
                  "\". No such file or directory");
    EXPECT_EQ(Get(raw), "saved");
}

TEST_F(FilesTest, ANameShownWithReplacementCharactersIsMatchedToItsFile)
{
    fs::create_directory(Path("sub\xFF"));
    Put(Path("sub\xFF/\xE8"
             "aj.txt"),
        "1");
    Put(Path("\xE8"
             "x.txt"),
        "2");
    Put(Path("\xE9"
             "x.txt"),
        "3");
    Put(Path("\xEF\xBF\xBD"
             "y.txt"),
        "4");
    const std::u16string shown = u"\uFFFD";
    const struct {
        const char* label;
        std::u16string in;
        std::string out; // the bytes of the name it becomes
    } cases[] = {
        {"folder and file", U(dir_) + u"/sub" + shown + u"/" + shown + u"aj.txt",
         Path("sub\xFF/\xE8"
              "aj.txt")},
        {"relative", u"sub" + shown + u"/" + shown + u"aj.txt",
         "sub\xFF/\xE8"
         "aj.txt"},
        {"a new file in such a folder", u"sub" + shown + u"/new.txt", "sub\xFF/new.txt"},
        // Two files are shown alike: nothing tells which, the name stays as given.
        {"ambiguous", shown + u"x.txt",
         "\xEF\xBF\xBD"
         "x.txt"},
        // A name that really holds U+FFFD is that name.
        {"a real U+FFFD", shown + u"y.txt",
         "\xEF\xBF\xBD"
         "y.txt"},
        {"no match", shown + u"z.txt",
         "\xEF\xBF\xBD"
         "z.txt"},
        {"plain", u"plain.txt", "plain.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameToBytes(ResolveShownFileName(c.in)), c.out) << c.label;
}

TEST_F(FilesTest, SameFileFollowsNamesAndLinks)
{
    Put(Path("a.txt"), "a");
    Put(Path("other.txt"), "o");
    ASSERT_EQ(::link(Path("a.txt").c_str(), Path("hard.txt").c_str()), 0);
    ASSERT_EQ(::symlink("a.txt", Path("soft.txt").c_str()), 0);
    const struct {
        std::string a;
        std::string b;
        bool same;
    } cases[] = {
        {"a.txt", Path("a.txt"), true},  {"./sub/../a.txt", "a.txt", true}, {"hard.txt", "a.txt", true},
        {"soft.txt", "a.txt", true},     {"other.txt", "a.txt", false},     {"missing.txt", "missing.txt", true},
        {"missing.txt", "a.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameFile(U(c.a), U(c.b)), c.same) << c.a << " / " << c.b;
}

} // namespace
} // namespace ardelka
