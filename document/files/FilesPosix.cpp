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
#include <optional>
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
// and a suffix, a backup's with the file's identity (up to 41 bytes) before the tag and
// a dot before it all while unfinished: short enough for the longest name a folder
// takes (255 bytes).
constexpr std::size_t kSideStemBytes = 190;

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

int SysRename(int folder, const std::string& from, const std::string& to)
{
    return Faulted(FileCall::Rename) ? -1 : ::renameat(folder, from.c_str(), folder, to.c_str());
}

// The same, but never over a file of the new name.
int SysRenameNoReplace(int folder, const std::string& from, const std::string& to)
{
    if (Faulted(FileCall::Rename))
        return -1;
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system that cannot be asked so: the name's random tag is ours, so nobody
    // else's file should hold it, but one that does is not replaced.
    struct stat st {};
    if (::fstatat(folder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(folder, from.c_str(), folder, to.c_str());
}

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
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        Reset(other.fd_);
        other.fd_ = -1;
        return *this;
    }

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
int SyncFolder(int folder)
{
    FileDescriptor fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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

std::string Join(const std::string& folder, const std::string& name)
{
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

// In a sticky folder that anyone may write to (the system's temporary folder), the
// kernel follows a link only when it belongs to the follower or to the folder's owner,
// so that nobody can plant a link there that turns our write to a file of ours. The
// links followed here keep to the same rule, wherever they stand on the path; 0 when
// the link may be followed, else the reason it may not.
int LinkRefusal(int folder, const struct stat& linkStat)
{
    struct stat folderStat {};
    if (::fstat(folder, &folderStat) != 0)
        return errno;
    const bool shared = (folderStat.st_mode & S_ISVTX) != 0 && (folderStat.st_mode & S_IWOTH) != 0;
    if (!shared || linkStat.st_uid == ::geteuid() || linkStat.st_uid == folderStat.st_uid)
        return 0;
    return EACCES;
}

// What an open link points to; false, with errno set, when it cannot be read.
bool ReadLink(int link, std::size_t reported, std::string& target)
{
    std::vector<char> buffer(std::max<std::size_t>(reported, 255) + 1);
    ssize_t n;
    while ((n = ::readlinkat(link, "", buffer.data(), buffer.size())) == static_cast<ssize_t>(buffer.size()))
        buffer.resize(buffer.size() * 2);
    if (n < 0)
        return false;
    target.assign(buffer.data(), static_cast<std::size_t>(n));
    return true;
}

// Puts the parts of path onto pending, the first on top.
void PushParts(const std::string& path, std::vector<std::string>& pending)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0; start < path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    pending.insert(pending.end(), std::make_move_iterator(parts.rbegin()), std::make_move_iterator(parts.rend()));
}

// A file as writing through a name reaches it: the open folder that holds it, its name
// there, and that folder's path for messages and left-overs. A save works through the
// folder's handle alone, so that nobody can swap a folder on the way, or put a link in
// its place, between the checks and the write.
struct Place {
    FileDescriptor folder; // a handle that only finds names (O_PATH)
    std::string folderPath;
    std::string name;
    bool asFolder = false; // the name was written as a folder's ("dir/")
};

constexpr int kFolderHandle = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Walks the path one part at a time, from the root or the working folder, following
// symbolic links to their final target (which need not exist yet) under the rule of
// LinkRefusal, and ".." as the kernel does, from where the walk stands. Throws
// EFCreateError with the system's reason when the path cannot be walked.
Place Resolve(std::u16string_view fileName, const std::string& path)
{
    Place place;
    const auto fail = [fileName](int error) { ThrowCreateError(fileName, error); };
    const auto startAt = [&](bool root) {
        place.folder.Reset(::open(root ? "/" : ".", kFolderHandle));
        if (!place.folder.valid())
            fail(errno);
        place.folderPath = root ? "/" : CurrentFolder();
    };
    startAt(path.front() == '/');
    std::vector<std::string> pending;
    PushParts(path, pending);
    place.asFolder = path.back() == '/';
    for (int hops = 0; !pending.empty();) {
        const std::string part = std::move(pending.back());
        pending.pop_back();
        const bool last = pending.empty();
        if (part == "." || part == "..") {
            if (part == "..") {
                place.folder.Reset(::openat(place.folder.get(), "..", kFolderHandle));
                if (!place.folder.valid())
                    fail(errno);
                place.folderPath = FolderOf(place.folderPath);
            }
            if (last)
                fail(EISDIR);
            continue;
        }
        // The entry itself, never what a link in its place points to.
        FileDescriptor entry(::openat(place.folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry.valid()) {
            if (errno != ENOENT || !last)
                fail(errno);
            place.name = part; // a new file
            return place;
        }
        struct stat st {};
        if (::fstat(entry.get(), &st) != 0)
            fail(errno);
        if (S_ISLNK(st.st_mode)) {
            if (++hops > kMaxLinkHops)
                fail(ELOOP);
            if (const int refusal = LinkRefusal(place.folder.get(), st))
                fail(refusal);
            std::string target;
            if (!ReadLink(entry.get(), static_cast<std::size_t>(st.st_size), target))
                fail(errno);
            if (target.empty())
                fail(ENOENT);
            if (last && target.back() == '/')
                place.asFolder = true;
            if (target.front() == '/')
                startAt(true);
            PushParts(target, pending);
            continue;
        }
        if (last) {
            place.name = part;
            return place;
        }
        if (!S_ISDIR(st.st_mode))
            fail(ENOTDIR);
        place.folder = std::move(entry);
        place.folderPath = Join(place.folderPath, part);
    }
    // The path names a folder ("/", "a/..").
    ThrowCreateError(fileName, EISDIR);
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

// The backups' folder inside the user's cache folder.
std::string CacheBackupFolder(const std::string& cache) { return Join(Join(cache, "ardelka"), "backups"); }

// An open folder and its path.
struct Folder {
    FileDescriptor handle;
    std::string path;
};

// Where backups go when the file's own folder takes no new file: in the user's cache
// folder, made when missing with every missing folder above it (a new account has no
// cache folder yet), each readable by the user alone. Throws EFCreateError when there
// is none.
Folder BackupFolderInCache(std::u16string_view fileName)
{
    const std::string cache = CacheFolder();
    if (cache.empty())
        ThrowCreateError(fileName, EACCES);
    Folder folder{FileDescriptor(), CacheBackupFolder(cache)};
    for (std::size_t end = folder.path.find('/', 1);; end = folder.path.find('/', end + 1)) {
        const std::string above = folder.path.substr(0, end);
        if (::mkdir(above.c_str(), 0700) != 0 && errno != EEXIST)
            ThrowCreateError(fileName, errno);
        if (end == std::string::npos)
            break;
    }
    folder.handle.Reset(::open(folder.path.c_str(), kFolderHandle));
    if (!folder.handle.valid())
        ThrowCreateError(fileName, errno);
    struct stat st {};
    if (::fstat(folder.handle.get(), &st) != 0)
        ThrowCreateError(fileName, errno);
    // A folder of somebody else's would show them the backups.
    if (st.st_uid != ::geteuid())
        ThrowCreateError(fileName, EACCES);
    return folder;
}

// Adds the regular files of the folder that are left-overs of a file to found: stem and
// identity as for LeftoverKindOf.
void CollectLeftovers(int folder, const std::string& folderPath, const std::string& stem, const std::string& identity,
                      std::vector<SaveLeftover>& found)
{
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR* listing = ::fdopendir(listed);
    if (listing == nullptr) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        const auto kind = files::LeftoverKindOf<char>(name, stem, identity);
        struct stat st {};
        if (!kind || ::fstatat(listed, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        found.push_back({ExpandFileName(FileNameFromBytes(Join(folderPath, entry->d_name))),
                         static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtime), *kind});
    }
    ::closedir(listing);
}

bool FolderTakesNewFiles(int folder) { return ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0; }

// A new file in a folder with a name nobody else uses, removed again unless it is
// kept: a failed save leaves no trace of it. Its name is the stem, a dot, a random tag
// and the suffix, after a dot when it is hidden.
class SideFile {
public:
    SideFile(std::u16string_view fileName, int folder, const std::string& folderPath, const std::string& stem,
             const char* suffix, bool hidden, mode_t mode)
        : folder_(folder), folderPath_(folderPath)
    {
        std::random_device random;
        for (int attempt = 0; attempt < kSideNameAttempts; ++attempt) {
            std::string tag;
            for (int i = 0; i < kSideTagLength; ++i)
                tag += kSideTagDigits[random() % (sizeof kSideTagDigits - 1)];
            name_ = (hidden ? "." : "") + stem + '.' + tag + suffix;
            const int fd = ::openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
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
            ::unlinkat(folder_, name_.c_str(), 0);
    }
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;

    int fd() const noexcept { return fd_.get(); }
    int folder() const noexcept { return folder_; }
    const std::string& name() const noexcept { return name_; }
    std::string path() const { return Join(folderPath_, name_); }

    void Close()
    {
        if (const int error = fd_.Close())
            ThrowWriteError(error);
    }
    // A hidden file, now complete, takes its name without the dot.
    void Unhide()
    {
        const std::string shown = name_.substr(1);
        if (SysRenameNoReplace(folder_, name_, shown) != 0)
            ThrowWriteError(errno);
        name_ = shown;
    }
    // From now on the file stays, whatever happens.
    void Keep() noexcept { kept_ = true; }

private:
    int folder_;
    std::string folderPath_;
    std::string name_;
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
bool RestoreFromBackup(const Place& place, const SideFile& backup) noexcept
{
    try {
        FileDescriptor in(::openat(backup.folder(), backup.name().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        FileDescriptor out(::openat(place.folder.get(), place.name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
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
// or in the user's cache folder when its own folder takes no new file. The backup is
// hidden until it is whole on disk, so that a save cut short never leaves a part of
// it under a backup's name. When the overwrite fails, the backup is copied back and
// the file is as it was; only when that fails too does the backup stay, named in the
// message, as the one copy of the old content.
void OverwriteInPlace(std::u16string_view fileName, const Place& place, const struct stat& old, ByteView preamble,
                      ByteView bytes, const ProgressFn& progress)
{
    const int folder = place.folder.get();
    std::string stem = SideStem(place.name);
    Folder cache;
    const bool inCache = !FolderTakesNewFiles(folder);
    if (inCache)
        cache = BackupFolderInCache(fileName);
    // Files of one name from many folders meet in the cache, and a file's other names
    // must find its backup too: there the backup names the file by its identity.
    if (inCache || old.st_nlink > 1)
        stem += '.' + IdentityTag(old);
    SideFile backup(fileName, inCache ? cache.handle.get() : folder, inCache ? cache.path : place.folderPath, stem,
                    ".bak", true, 0600);
    {
        FileDescriptor source(::openat(folder, place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!source.valid())
            ThrowCreateError(fileName, errno);
        CopyRest(source.get(), backup.fd());
    }
    SyncFile(backup.fd());
    backup.Close();
    backup.Unhide();
    if (const int error = SyncFolder(backup.folder()))
        ThrowWriteError(error);

    // No O_TRUNC: the new bytes go over the old ones and the length is set at the
    // end, so the file is never cut short before its new content is there.
    FileDescriptor out(::openat(folder, place.name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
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
        if (RestoreFromBackup(place, backup))
            throw; // the file is as it was; the backup goes
        backup.Keep();
        files::ThrowWriteErrorKeepingBackup(failure.what(), FileNameFromBytes(backup.path()));
    }
}

// The names of a file's extended attributes; false when they cannot be listed.
// A file system without attributes has none.
bool AttributeNames(int fd, std::vector<std::string>& names)
{
    std::vector<char> list;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        list.resize(static_cast<std::size_t>(size));
        const ssize_t n = ::flistxattr(fd, list.data(), list.size());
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

bool AttributeValue(int fd, const std::string& name, std::vector<char>& value)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t n = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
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
bool CopyAttributes(const Place& place, int to)
{
    // O_NONBLOCK: should a FIFO have taken the file's place, opening it must not wait.
    FileDescriptor from(::openat(place.folder.get(), place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    std::vector<std::string> names;
    std::vector<std::string> own;
    if (!from.valid() || !AttributeNames(from.get(), names) || !AttributeNames(to, own))
        return false;
    for (const std::string& name : own) {
        if (std::find(names.begin(), names.end(), name) == names.end() && ::fremovexattr(to, name.c_str()) != 0)
            return false;
    }
    std::vector<char> value;
    for (const std::string& name : names) {
        if (!AttributeValue(from.get(), name, value) || SysSetAttribute(to, name, value) != 0)
            return false;
    }
    return true;
}

// The new content goes to a file of its own and replaces the old one in one
// rename, so a failure at any point leaves the old file as it was. Returns false,
// having changed nothing, where the file must be overwritten in place instead.
bool ReplaceWithNewFile(std::u16string_view fileName, const Place& place, const struct stat* old, ByteView preamble,
                        ByteView bytes, const ProgressFn& progress)
{
    const int folder = place.folder.get();
    // A file we may write in a folder we may not: only its content can change.
    if (old != nullptr && !FolderTakesNewFiles(folder))
        return false;
    {
        SideFile temp(fileName, folder, place.folderPath, SideStem(place.name), ".tmp", true,
                      old != nullptr ? 0600 : 0666);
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
            if (!CopyAttributes(place, temp.fd()))
                return false;
        }
        WriteContent(temp.fd(), preamble, bytes, progress);
        SyncFile(temp.fd());
        temp.Close();
        if (SysRename(folder, temp.name(), place.name) != 0) {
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
    const std::string given = FileNameToBytes(fileName);
    if (given.empty())
        return {};
    std::optional<Place> place;
    try {
        place.emplace(Resolve(fileName, given));
    } catch (const EStreamError&) {
        // A name a save would not write through: no save of it left anything.
        return {};
    }
    struct stat st {};
    const bool exists = ::fstatat(place->folder.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    const std::string identity = exists ? IdentityTag(st) : std::string();
    std::vector<SaveLeftover> found;
    CollectLeftovers(place->folder.get(), place->folderPath, SideStem(place->name), identity, found);
    if (const std::string cache = CacheFolder(); !cache.empty() && exists) {
        const std::string backups = CacheBackupFolder(cache);
        FileDescriptor folder(::open(backups.c_str(), kFolderHandle));
        if (folder.valid())
            CollectLeftovers(folder.get(), backups, {}, identity, found);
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
    const Place place = Resolve(fileName, given);
    const int folder = place.folder.get();

    struct stat st {};
    bool exists = true;
    if (::fstatat(folder, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            ThrowCreateError(fileName, errno);
        exists = false;
    }
    if (exists) {
        if (S_ISDIR(st.st_mode))
            ThrowCreateError(fileName, EISDIR);
        if (place.asFolder)
            ThrowCreateError(fileName, ENOTDIR);
        if (!S_ISREG(st.st_mode))
            ThrowCreateError(fileName, EINVAL);
        if (::faccessat(folder, place.name.c_str(), W_OK, 0) != 0)
            ThrowCreateError(fileName, errno);
        // Root may write anything, but a file marked read-only is not silently replaced.
        if ((st.st_mode & 0222) == 0)
            ThrowCreateError(fileName, EACCES);
    } else if (place.asFolder) {
        ThrowCreateError(fileName, EISDIR);
    }

    // Replacing the file would cut it off from its other names.
    if (exists && st.st_nlink > 1) {
        OverwriteInPlace(fileName, place, st, preamble, bytes, progress);
        return;
    }

    if (!ReplaceWithNewFile(fileName, place, exists ? &st : nullptr, preamble, bytes, progress))
        OverwriteInPlace(fileName, place, st, preamble, bytes, progress);
}

} // namespace ardelka
