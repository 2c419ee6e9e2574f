#include "Files.h"
#include "HugePages.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "Errors.h"
#include "FilesSystem.h"
#include "Unicode.h"

// Reading and writing files with the POSIX calls.

namespace ardelka {

namespace {

using detail::FileCall;
using detail::FileSizeLimit;
using files::IsSideName;
using files::kSideNameAttempts;
using files::kSideTagDigits;
using files::kSideTagLength;
using files::ThrowCreateError;
using files::ThrowOpenError;
using files::ThrowReadError;
using files::ThrowWriteError;

// True, with errno set, when an injected fault takes this call.
bool Faulted(FileCall call)
{
    int error = 0;
    if (!files::Faulted(call, error))
        return false;
    errno = error;
    return true;
}

// One read or write call moves at most this much; the kernel caps a call just below 2 GiB anyway.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;
// A file copied into its backup and back goes through a buffer of this size.
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;
// Symbolic links followed before giving up, as the kernel does.
constexpr int kMaxLinkHops = 40;
// A side file's name is the target's name cut to this many bytes, a dot, a random tag
// and a suffix: short enough for the longest name a folder takes (255 bytes).
constexpr std::size_t kSideStemBytes = 200;

// ---------------------------------------------------------------------------
// System calls, with the seam for injected faults.

ssize_t SysRead(int fd, void* data, std::size_t size)
{
    if (Faulted(FileCall::Read))
        return errno != 0 ? -1 : 0;
    return ::read(fd, data, size);
}

ssize_t SysWrite(int fd, const void* data, std::size_t size)
{
    if (Faulted(FileCall::Write))
        return errno != 0 ? -1 : 0;
    return ::write(fd, data, size);
}

int SysFsync(int fd) { return Faulted(FileCall::Fsync) ? -1 : ::fsync(fd); }

int SysRename(const char* from, const char* to) { return Faulted(FileCall::Rename) ? -1 : ::rename(from, to); }

int SysFchown(int fd, uid_t owner, gid_t group) { return Faulted(FileCall::Chown) ? -1 : ::fchown(fd, owner, group); }

int SysFtruncate(int fd, off_t length) { return Faulted(FileCall::Truncate) ? -1 : ::ftruncate(fd, length); }

// An open descriptor, closed when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) noexcept : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }
    void Reset(int fd) noexcept
    {
        Close();
        fd_ = fd;
    }

    // Closes now; returns close's own error, 0 when none. Never retried:
    // on Linux the descriptor is gone even when close reports EINTR.
    int Close() noexcept
    {
        const int fd = fd_;
        fd_ = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int fd_;
};

void WriteAll(int fd, ByteView data)
{
    const std::uint8_t* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = SysWrite(fd, p, std::min(left, kMaxChunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowWriteError(errno);
        }
        if (n == 0)
            ThrowWriteError(0);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Some file systems cannot sync at all; for them there is nothing more to wait for.
bool SyncUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

void SyncFile(int fd)
{
    while (SysFsync(fd) != 0) {
        if (errno == EINTR)
            continue;
        if (SyncUnsupported(errno))
            return;
        ThrowWriteError(errno);
    }
}

// Makes the folder's entries (a rename, a new name) durable. Returns the error, 0 when none.
int SyncFolder(const std::string& folder)
{
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return errno;
    while (SysFsync(fd.get()) != 0) {
        if (errno == EINTR)
            continue;
        return SyncUnsupported(errno) ? 0 : errno;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Paths.

std::string CurrentFolder()
{
    std::vector<char> buffer(256);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

// In a sticky folder that anyone may write to (the system's temporary folder), the
// kernel follows a link only when it belongs to the follower or to the folder's owner,
// so that nobody can plant a link there that turns our write to a file of ours. The
// links followed here keep to the same rule; 0 when the link may be followed, else
// the reason it may not.
int LinkRefusal(const std::string& link, const struct stat& linkStat)
{
    struct stat folder {};
    if (::stat(FolderOf(link).c_str(), &folder) != 0)
        return errno;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    if (!shared || linkStat.st_uid == ::geteuid() || linkStat.st_uid == folder.st_uid)
        return 0;
    return EACCES;
}

// The path that writing through `path` reaches: symbolic links are followed to
// their final target, which need not exist yet, so the link itself stays a link.
std::string FollowLinks(std::u16string_view fileName, std::string path)
{
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        if (hops == kMaxLinkHops)
            ThrowCreateError(fileName, ELOOP);
        if (const int refusal = LinkRefusal(path, st))
            ThrowCreateError(fileName, refusal);
        std::vector<char> buffer(static_cast<std::size_t>(std::max<off_t>(st.st_size, 255)) + 1);
        ssize_t n;
        while ((n = ::readlink(path.c_str(), buffer.data(), buffer.size())) == static_cast<ssize_t>(buffer.size()))
            buffer.resize(buffer.size() * 2);
        if (n < 0)
            ThrowCreateError(fileName, errno);
        std::string link(buffer.data(), static_cast<std::size_t>(n));
        path = !link.empty() && link.front() == '/' ? link : Join(FolderOf(path), link);
    }
}

// The start of a side file's name: the target's name cut short enough to leave room
// for the rest within the longest name a folder takes, at a character boundary so that
// a backup left behind keeps a readable name.
std::string SideStem(const std::string& targetName)
{
    std::string stem = targetName;
    if (stem.size() > kSideStemBytes) {
        std::size_t cut = kSideStemBytes;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
            --cut;
        stem.resize(cut);
    }
    return stem;
}

// A backup kept in the user's cache folder names the file it belongs to by its
// identity, since files of one name from many folders meet there.
std::string IdentityTag(const struct stat& st)
{
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + '-' +
        std::to_string(static_cast<unsigned long long>(st.st_ino));
}

// The user's cache folder; empty when the environment names none.
std::string CacheFolder()
{
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return Join(home, ".cache");
    return {};
}

constexpr const char* kCacheBackupParts[] = {"ardelka", "backups"};

// Where backups go when the file's own folder takes no new file: in the user's cache
// folder, made when missing and readable by the user alone. Empty when there is none.
std::string BackupFolderInCache()
{
    std::string folder = CacheFolder();
    if (folder.empty())
        return {};
    for (const char* part : kCacheBackupParts) {
        folder = Join(folder, part);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return {};
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    return folder;
}

// Adds the regular files of folder whose names fit to found.
template <class Fits>
void CollectLeftovers(const std::string& folder, Fits&& fits, std::vector<SaveLeftover>& found)
{
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        bool newContent = false;
        if (!fits(name, newContent))
            continue;
        const std::string path = Join(folder, name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        found.push_back({ExpandFileName(FileNameFromBytes(path)), static_cast<std::uint64_t>(st.st_size),
                         static_cast<std::int64_t>(st.st_mtime), newContent});
    }
    ::closedir(listing);
}

bool FolderTakesNewFiles(const std::string& folder)
{
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// A new file beside the target with a name nobody else uses, removed again
// unless it is kept: a failed save leaves no trace of it. Its name is the stem, a dot,
// a random tag and the suffix, after a dot when it is hidden.
class SideFile {
public:
    SideFile(std::u16string_view fileName, const std::string& folder, const std::string& stem, const char* suffix,
             bool hidden, mode_t mode)
    {
        std::random_device random;
        for (int attempt = 0; attempt < kSideNameAttempts; ++attempt) {
            std::string tag;
            for (int i = 0; i < kSideTagLength; ++i)
                tag += kSideTagDigits[random() % (sizeof kSideTagDigits - 1)];
            path_ = Join(folder, (hidden ? "." : "") + stem + '.' + tag + suffix);
            const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0) {
                fd_.Reset(fd);
                return;
            }
            if (errno != EEXIST)
                ThrowCreateError(fileName, errno);
        }
        ThrowCreateError(fileName, EEXIST);
    }
    ~SideFile()
    {
        fd_.Close();
        if (!kept_)
            ::unlink(path_.c_str());
    }
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;

    int fd() const noexcept { return fd_.get(); }
    const std::string& path() const noexcept { return path_; }

    void Close()
    {
        if (const int error = fd_.Close())
            ThrowWriteError(error);
    }
    // From now on the file stays, whatever happens.
    void Keep() noexcept { kept_ = true; }

private:
    std::string path_;
    FileDescriptor fd_;
    bool kept_ = false;
};

// Copies what `from` holds from where it stands to `to`. A failing read is a
// failure of the save, reported as a write error. Returns the bytes copied.
std::uint64_t CopyRest(int from, int to)
{
    std::vector<std::uint8_t> buffer(kCopyChunk);
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = SysRead(from, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowWriteError(errno);
        }
        if (n == 0)
            return total;
        WriteAll(to, ByteView(buffer.data(), static_cast<std::size_t>(n)));
        total += static_cast<std::uint64_t>(n);
    }
}

void SetLength(int fd, std::uint64_t length)
{
    while (SysFtruncate(fd, static_cast<off_t>(length)) != 0) {
        if (errno != EINTR)
            ThrowWriteError(errno);
    }
}

// Puts the backup's content back over the file, which already has room for it.
// True when the file holds its old content again, on disk.
bool RestoreFromBackup(const std::string& target, const std::string& backupPath) noexcept
{
    try {
        FileDescriptor in(::open(backupPath.c_str(), O_RDONLY | O_CLOEXEC));
        FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
        if (!in.valid() || !out.valid())
            return false;
        SetLength(out.get(), CopyRest(in.get(), out.get()));
        SyncFile(out.get());
        return out.Close() == 0;
    } catch (...) {
        // Whatever went wrong, the file cannot be trusted: the caller keeps the backup.
        return false;
    }
}

// The new content: preamble, then bytes, told in steps when progress is given.
void WriteContent(int fd, ByteView preamble, ByteView bytes, const ProgressFn& progress)
{
    WriteAll(fd, preamble);
    if (!progress) {
        WriteAll(fd, bytes);
        return;
    }
    const std::uint64_t total = bytes.size();
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t step = std::min<std::size_t>(bytes.size() - done, kProgressStep);
        WriteAll(fd, bytes.subspan(done, step));
        done += step;
        progress(done, total);
    }
}

// Used where the file must stay the same file (more hard links, an owner we may not
// give a new file, attributes we may not carry over, a folder that takes no new file):
// overwrite it in place, but only after its old content is safe in a backup beside it,
// or in the user's cache folder when its own folder takes no new file. When the
// overwrite fails, the backup is copied back and the file is as it was; only when
// that fails too does the backup stay, named in the message, as the one copy of the
// old content.
void OverwriteInPlace(std::u16string_view fileName, const std::string& target, const std::string& folder,
                      const struct stat& old, ByteView preamble, ByteView bytes, const ProgressFn& progress)
{
    std::string backupFolder = folder;
    std::string stem = SideStem(NameOf(target));
    if (!FolderTakesNewFiles(folder)) {
        backupFolder = BackupFolderInCache();
        if (backupFolder.empty())
            ThrowCreateError(fileName, EACCES);
        stem += '.' + IdentityTag(old);
    }
    SideFile backup(fileName, backupFolder, stem, ".bak", false, 0600);
    {
        FileDescriptor source(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
        if (!source.valid())
            ThrowCreateError(fileName, errno);
        CopyRest(source.get(), backup.fd());
    }
    SyncFile(backup.fd());
    backup.Close();
    if (const int error = SyncFolder(backupFolder))
        ThrowWriteError(error);

    // No O_TRUNC: the new bytes go over the old ones and the length is set at the
    // end, so the file is never cut short before its new content is there.
    FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    if (!out.valid())
        ThrowCreateError(fileName, errno);
    try {
        WriteContent(out.get(), preamble, bytes, progress);
        SetLength(out.get(), std::uint64_t{preamble.size()} + bytes.size());
        SyncFile(out.get());
        if (const int error = out.Close())
            ThrowWriteError(error);
    } catch (const EWriteError& failure) {
        out.Close();
        if (RestoreFromBackup(target, backup.path()))
            throw; // the file is as it was; the backup goes
        backup.Keep();
        files::ThrowWriteErrorKeepingBackup(failure.what(), FileNameFromBytes(backup.path()));
    }
}

// The names of a file's extended attributes; false when they cannot be listed.
// A file system without attributes has none.
bool AttributeNames(const std::string& path, int fd, std::vector<std::string>& names)
{
    std::vector<char> list;
    for (;;) {
        const ssize_t size = fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::listxattr(path.c_str(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        list.resize(static_cast<std::size_t>(size));
        const ssize_t n =
            fd >= 0 ? ::flistxattr(fd, list.data(), list.size()) : ::listxattr(path.c_str(), list.data(), list.size());
        if (n >= 0) {
            list.resize(static_cast<std::size_t>(n));
            break;
        }
        if (errno != ERANGE) // it grew meanwhile: ask again
            return false;
    }
    names.clear();
    for (std::size_t at = 0; at < list.size();) {
        const std::string name(list.data() + at);
        at += name.size() + 1;
        if (!name.empty())
            names.push_back(name);
    }
    return true;
}

bool AttributeValue(const std::string& path, const std::string& name, std::vector<char>& value)
{
    for (;;) {
        const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t n = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (n >= 0) {
            value.resize(static_cast<std::size_t>(n));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

int SysSetAttribute(int fd, const std::string& name, const std::vector<char>& value)
{
    return Faulted(FileCall::SetAttribute) ? -1 : ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
}

// Gives the new file exactly the extended attributes of the old one, its access control
// list among them (and none that it inherited from its folder). False when one cannot
// be read, set or removed: the new file could then grant what the old one did not.
bool CopyAttributes(const std::string& from, int to)
{
    std::vector<std::string> names;
    std::vector<std::string> own;
    if (!AttributeNames(from, -1, names) || !AttributeNames({}, to, own))
        return false;
    for (const std::string& name : own) {
        if (std::find(names.begin(), names.end(), name) == names.end() && ::fremovexattr(to, name.c_str()) != 0)
            return false;
    }
    std::vector<char> value;
    for (const std::string& name : names) {
        if (!AttributeValue(from, name, value) || SysSetAttribute(to, name, value) != 0)
            return false;
    }
    return true;
}

// The new content goes to a file of its own and replaces the old one in one
// rename, so a failure at any point leaves the old file as it was. Returns false,
// having changed nothing, where the file must be overwritten in place instead.
bool ReplaceWithNewFile(std::u16string_view fileName, const std::string& target, const std::string& folder,
                        const struct stat* old, ByteView preamble, ByteView bytes, const ProgressFn& progress)
{
    // A file we may write in a folder we may not: only its content can change.
    if (old != nullptr && !FolderTakesNewFiles(folder))
        return false;
    {
        SideFile temp(fileName, folder, SideStem(NameOf(target)), ".tmp", true, old != nullptr ? 0600 : 0666);
        if (old != nullptr) {
            struct stat own {};
            if (::fstat(temp.fd(), &own) != 0)
                ThrowWriteError(errno);
            const uid_t owner = own.st_uid == old->st_uid ? static_cast<uid_t>(-1) : old->st_uid;
            const gid_t group = own.st_gid == old->st_gid ? static_cast<gid_t>(-1) : old->st_gid;
            if (SysFchown(temp.fd(), owner, group) != 0)
                return false;
            // After the owner: a change of owner clears the set-id bits.
            if (::fchmod(temp.fd(), old->st_mode & 07777) != 0)
                ThrowWriteError(errno);
            // After the mode: an access control list sets the mode's bits its own way.
            if (!CopyAttributes(target, temp.fd()))
                return false;
        }
        WriteContent(temp.fd(), preamble, bytes, progress);
        SyncFile(temp.fd());
        temp.Close();
        if (SysRename(temp.path().c_str(), target.c_str()) != 0) {
            // The target is a mount point of its own (a bind-mounted file): it can only be overwritten.
            if (old != nullptr && (errno == EXDEV || errno == EBUSY))
                return false;
            ThrowWriteError(errno);
        }
        temp.Keep();
    }
    // The file is complete on disk and in place; a folder that cannot be synced
    // only leaves the rename's durability to the file system, so it is no failure.
    SyncFolder(folder);
    return true;
}

} // namespace

std::string files::Reason(SystemError error)
{
    std::string text = std::generic_category().message(error);
    while (!text.empty() && (text.back() == '.' || text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// ---------------------------------------------------------------------------

std::u16string ExpandFileName(std::u16string_view fileName)
{
    std::u16string path;
    if (fileName.empty() || fileName.front() != u'/') {
        path = FileNameFromBytes(CurrentFolder());
        path += u'/';
    }
    path += fileName;

    std::vector<std::u16string_view> parts;
    const std::u16string_view whole(path);
    std::size_t start = 0;
    while (start <= whole.size()) {
        std::size_t end = whole.find(u'/', start);
        if (end == std::u16string_view::npos)
            end = whole.size();
        const std::u16string_view part = whole.substr(start, end - start);
        if (part == u"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        start = end + 1;
    }

    std::u16string result;
    for (const auto part : parts) {
        result += u'/';
        result += part;
    }
    // A name written as a folder ("dir/") keeps saying so.
    if (result.empty() || (!fileName.empty() && fileName.back() == u'/'))
        result += u'/';
    return result;
}

bool SameFile(std::u16string_view a, std::u16string_view b)
{
    if (ExpandFileName(a) == ExpandFileName(b))
        return true;
    struct stat first {};
    struct stat second {};
    return ::stat(FileNameToBytes(a).c_str(), &first) == 0 && ::stat(FileNameToBytes(b).c_str(), &second) == 0 &&
        first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::u16string ResolveShownFileName(std::u16string_view fileName)
{
    if (fileName.find(u'\uFFFD') == std::u16string_view::npos)
        return std::u16string(fileName);
    std::u16string resolved;
    std::size_t start = 0;
    while (start <= fileName.size()) {
        std::size_t end = fileName.find(u'/', start);
        if (end == std::u16string_view::npos)
            end = fileName.size();
        const std::u16string_view part = fileName.substr(start, end - start);
        std::u16string chosen(part);
        const std::string folder = resolved.empty() ? std::string(".") : FileNameToBytes(resolved);
        struct stat st {};
        if (part.find(u'\uFFFD') != std::u16string_view::npos &&
            ::lstat(FileNameToBytes(resolved + std::u16string(part)).c_str(), &st) != 0) {
            int matches = 0;
            if (DIR* listing = ::opendir(folder.c_str())) {
                while (const dirent* entry = ::readdir(listing)) {
                    if (FromUtf8(entry->d_name) == part) {
                        ++matches;
                        chosen = FileNameFromBytes(entry->d_name);
                    }
                }
                ::closedir(listing);
            }
            // None or several shown alike: nothing tells which one was meant.
            if (matches != 1)
                chosen = part;
        }
        resolved += chosen;
        if (end < fileName.size())
            resolved += u'/';
        start = end + 1;
    }
    return resolved;
}

Bytes ReadWholeFile(std::u16string_view fileName, const ProgressFn& progress)
{
    const std::string path = FileNameToBytes(fileName);
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the type check below refuses it.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        ThrowOpenError(fileName, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        ThrowOpenError(fileName, errno);
    if (S_ISDIR(st.st_mode))
        ThrowOpenError(fileName, EISDIR);
    // A FIFO, device or socket has no fixed content to read whole; "Invalid argument"
    // says that the name is fine but does not denote a file the editor can open.
    // (A socket never gets here: opening one already fails with its own reason.)
    if (!S_ISREG(st.st_mode))
        ThrowOpenError(fileName, EINVAL);
    const std::uint64_t limit = FileSizeLimit();
    if (static_cast<std::uint64_t>(st.st_size) >= limit)
        ThrowOpenError(fileName, EFBIG);
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        ThrowOpenError(fileName, errno);

    const auto size = static_cast<std::size_t>(st.st_size);
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    Bytes buffer;
    buffer.reserve(size);
    AdviseHugePages(buffer.data(), size);
    buffer.resize(size);
    const auto readSome = [&](std::uint8_t* data, std::size_t room) {
        for (;;) {
            const ssize_t n = SysRead(fd.get(), data, std::min(room, kMaxChunk));
            if (n >= 0)
                return static_cast<std::size_t>(n);
            if (errno != EINTR)
                ThrowReadError(errno);
        }
    };
    files::ReadAll(buffer, limit, progress, readSome, [&] { ThrowOpenError(fileName, EFBIG); });
    return buffer;
}

std::vector<SaveLeftover> FindSaveLeftovers(std::u16string_view fileName)
{
    std::string target = FileNameToBytes(fileName);
    if (target.empty())
        return {};
    try {
        target = FollowLinks(fileName, target);
    } catch (const EStreamError&) {
        // A link a save would not follow: the save writes nothing, so only the name itself is looked at.
    }
    const std::string stem = SideStem(NameOf(target));
    std::vector<SaveLeftover> found;
    CollectLeftovers(
        FolderOf(target),
        [&stem](const std::string& name, bool& newContent) {
            newContent = IsSideName<char>(name, stem, ".tmp", true);
            return newContent || IsSideName<char>(name, stem, ".bak", false);
        },
        found);
    struct stat st {};
    if (std::string cache = CacheFolder(); !cache.empty() && ::stat(target.c_str(), &st) == 0) {
        for (const char* part : kCacheBackupParts)
            cache = Join(cache, part);
        const std::string cacheStem = stem + '.' + IdentityTag(st);
        CollectLeftovers(
            cache,
            [&cacheStem](const std::string& name, bool& newContent) {
                newContent = false;
                return IsSideName<char>(name, cacheStem, ".bak", false);
            },
            found);
    }
    std::sort(found.begin(), found.end(), [](const SaveLeftover& a, const SaveLeftover& b) {
        return a.modified != b.modified ? a.modified < b.modified : a.fileName < b.fileName;
    });
    return found;
}

void WriteWholeFile(std::u16string_view fileName, ByteView preamble, ByteView bytes, const ProgressFn& progress)
{
    const std::string given = FileNameToBytes(fileName);
    if (given.empty())
        ThrowCreateError(fileName, ENOENT);
    const std::string target = FollowLinks(fileName, given);

    struct stat st {};
    bool exists = true;
    if (::stat(target.c_str(), &st) != 0) {
        // A missing folder shows up when the new file is created, with the same reason.
        if (errno != ENOENT)
            ThrowCreateError(fileName, errno);
        exists = false;
    }
    if (exists) {
        if (S_ISDIR(st.st_mode))
            ThrowCreateError(fileName, EISDIR);
        if (!S_ISREG(st.st_mode))
            ThrowCreateError(fileName, EINVAL);
        if (::access(target.c_str(), W_OK) != 0)
            ThrowCreateError(fileName, errno);
        // Root may write anything, but a file marked read-only is not silently replaced.
        if ((st.st_mode & 0222) == 0)
            ThrowCreateError(fileName, EACCES);
    } else if (target.back() == '/') {
        ThrowCreateError(fileName, EISDIR);
    }

    const std::string folder = FolderOf(target);
    // Replacing the file would cut it off from its other names.
    if (exists && st.st_nlink > 1) {
        OverwriteInPlace(fileName, target, folder, st, preamble, bytes, progress);
        return;
    }

    if (!ReplaceWithNewFile(fileName, target, folder, exists ? &st : nullptr, preamble, bytes, progress))
        OverwriteInPlace(fileName, target, folder, st, preamble, bytes, progress);
}

} // namespace ardelka
