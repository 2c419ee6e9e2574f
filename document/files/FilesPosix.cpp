#include "Files.h"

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
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "FilesSystem.h"
#include "Unicode.h"

// The file functions' calls of the system, on POSIX.

namespace ardelka {

namespace {

using files::SystemError;

// Symbolic links followed before giving up, as the kernel does.
constexpr int kMaxLinkHops = 40;
// A side file's name is the target's name cut to this many bytes, a dot, a random tag
// and a suffix, a backup's with the file's identity (up to 41 bytes) before the tag and
// a dot before it all while unfinished: short enough for the longest name a folder
// takes (255 bytes).
constexpr std::size_t kSideStemBytes = 190;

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
    // Gives the descriptor up without closing it.
    int Release() noexcept
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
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

// Some file systems cannot sync at all; for them there is nothing more to wait for.
bool SyncUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

class PosixFile final : public files::File {
public:
    explicit PosixFile(int fd) noexcept : fd_(fd) {}
    int fd() const noexcept { return fd_.get(); }

    SystemError Read(std::uint8_t* data, std::size_t size, std::size_t& done) override
    {
        const ssize_t n = ::read(fd_.get(), data, size);
        done = n > 0 ? static_cast<std::size_t>(n) : 0;
        return n < 0 ? errno : 0;
    }
    SystemError Write(const std::uint8_t* data, std::size_t size, std::size_t& done) override
    {
        const ssize_t n = ::write(fd_.get(), data, size);
        done = n > 0 ? static_cast<std::size_t>(n) : 0;
        return n < 0 ? errno : 0;
    }
    SystemError Flush() override { return ::fsync(fd_.get()) == 0 || SyncUnsupported(errno) ? 0 : errno; }
    SystemError SetLength(std::uint64_t length) override
    {
        return ::ftruncate(fd_.get(), static_cast<off_t>(length)) == 0 ? 0 : errno;
    }
    SystemError Close() override { return fd_.Close(); }

private:
    FileDescriptor fd_;
};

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

// A backup kept in the user's cache folder names the file it belongs to by its
// identity, since files of one name from many folders meet there.
std::u16string IdentityTag(const struct stat& st)
{
    return FromUtf8(std::to_string(static_cast<unsigned long long>(st.st_dev)) + '-' +
                    std::to_string(static_cast<unsigned long long>(st.st_ino)));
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

// Gives the new file exactly the extended attributes of the old one, its access control
// list among them (and none that it inherited from its folder). False when one cannot
// be read, set or removed: the new file could then grant what the old one did not.
bool CopyAttributes(int folder, const std::string& name, int to)
{
    // O_NONBLOCK: should a FIFO have taken the file's place, opening it must not wait.
    FileDescriptor from(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    std::vector<std::string> names;
    std::vector<std::string> own;
    if (!from.valid() || !AttributeNames(from.get(), names) || !AttributeNames(to, own))
        return false;
    for (const std::string& attribute : own) {
        if (std::find(names.begin(), names.end(), attribute) == names.end() &&
            ::fremovexattr(to, attribute.c_str()) != 0)
            return false;
    }
    std::vector<char> value;
    for (const std::string& attribute : names) {
        if (!AttributeValue(from.get(), attribute, value) ||
            ::fsetxattr(to, attribute.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Folders, reached through a handle.

constexpr int kFolderHandle = O_PATH | O_DIRECTORY | O_CLOEXEC;

class PosixFolder final : public files::Folder {
public:
    PosixFolder(FileDescriptor handle, std::string path) : handle_(std::move(handle)), path_(std::move(path)) {}
    int handle() const noexcept { return handle_.get(); }

    std::u16string Path(std::u16string_view name) const override
    {
        return ExpandFileName(FileNameFromBytes(Join(path_, FileNameToBytes(name))));
    }
    bool TakesNewFiles() override { return ::faccessat(handle_.get(), ".", W_OK | X_OK, AT_EACCESS) == 0; }
    SystemError Create(std::u16string_view name, bool, bool isPrivate, std::unique_ptr<files::File>& file) override
    {
        const int fd = ::openat(handle_.get(), FileNameToBytes(name).c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, isPrivate ? 0600 : 0666);
        return Opened(fd, file);
    }
    SystemError Open(std::u16string_view name, bool forWriting, std::unique_ptr<files::File>& file) override
    {
        const int fd = ::openat(handle_.get(), FileNameToBytes(name).c_str(),
                                (forWriting ? O_WRONLY : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC);
        return Opened(fd, file);
    }
    SystemError Remove(std::u16string_view name) override
    {
        return ::unlinkat(handle_.get(), FileNameToBytes(name).c_str(), 0) == 0 ? 0 : errno;
    }
    SystemError Unhide(std::u16string_view hidden, std::u16string_view shown) override
    {
        const std::string from = FileNameToBytes(hidden);
        const std::string to = FileNameToBytes(shown);
        if (::renameat2(handle_.get(), from.c_str(), handle_.get(), to.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // A file system that cannot be asked so: the name's random tag is ours, so nobody
        // else's file should hold it, but one that does is not replaced.
        struct stat st {};
        if (::fstatat(handle_.get(), to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return EEXIST;
        return ::renameat(handle_.get(), from.c_str(), handle_.get(), to.c_str()) == 0 ? 0 : errno;
    }
    SystemError Sync() override
    {
        FileDescriptor fd(::openat(handle_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.valid())
            return errno;
        while (::fsync(fd.get()) != 0) {
            if (errno == EINTR)
                continue;
            return SyncUnsupported(errno) ? 0 : errno;
        }
        return 0;
    }
    SystemError Examine(std::u16string_view entry, bool asFolder, files::Target& target) override
    {
        const std::string name = FileNameToBytes(entry);
        struct stat st {};
        if (::fstatat(handle_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno != ENOENT ? errno : asFolder ? EISDIR : 0;
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (asFolder)
            return ENOTDIR;
        if (!S_ISREG(st.st_mode))
            return EINVAL;
        if (::faccessat(handle_.get(), name.c_str(), W_OK, 0) != 0)
            return errno;
        // Root may write anything, but a file marked read-only is not silently replaced.
        if ((st.st_mode & 0222) == 0)
            return EACCES;
        target = {true, static_cast<std::uint64_t>(st.st_nlink), IdentityTag(st), st.st_uid, st.st_gid, st.st_mode, 0};
        return 0;
    }
    bool Identify(std::u16string_view name, std::u16string& identity) override
    {
        struct stat st {};
        if (::fstatat(handle_.get(), FileNameToBytes(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        identity = IdentityTag(st);
        return true;
    }
    std::vector<files::FolderEntry> List(const std::function<bool(std::u16string_view)>& wanted) override
    {
        std::vector<files::FolderEntry> entries;
        const int listed = ::openat(handle_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listed < 0)
            return entries;
        DIR* listing = ::fdopendir(listed);
        if (listing == nullptr) {
            ::close(listed);
            return entries;
        }
        while (const dirent* entry = ::readdir(listing)) {
            std::u16string name = FileNameFromBytes(entry->d_name);
            struct stat st {};
            if (!wanted(name) || ::fstatat(listed, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISREG(st.st_mode))
                continue;
            entries.push_back(
                {std::move(name), static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtime)});
        }
        ::closedir(listing);
        return entries;
    }

    SystemError KeepOwner(files::File& replacement, const files::Target& old) override
    {
        const int fd = static_cast<PosixFile&>(replacement).fd();
        struct stat own {};
        if (::fstat(fd, &own) != 0)
            return errno;
        const uid_t owner = own.st_uid == old.owner ? static_cast<uid_t>(-1) : old.owner;
        const gid_t group = own.st_gid == old.group ? static_cast<gid_t>(-1) : old.group;
        return ::fchown(fd, owner, group) == 0 ? 0 : errno;
    }
    SystemError KeepAccess(files::File& replacement, std::u16string_view name, const files::Target& old) override
    {
        const int fd = static_cast<PosixFile&>(replacement).fd();
        if (::fchmod(fd, old.mode & 07777) != 0)
            return errno;
        if (!CopyAttributes(handle_.get(), FileNameToBytes(name), fd))
            return errno != 0 ? errno : EPERM;
        return 0;
    }
    // A file is hidden by its name's leading dot alone, which the replace takes away.
    SystemError KeepAttributes(std::u16string_view, const files::Target&) override { return 0; }
    SystemError Replace(std::u16string_view replacement, std::u16string_view name, const files::Target&) override
    {
        return ::renameat(handle_.get(), FileNameToBytes(replacement).c_str(), handle_.get(),
                          FileNameToBytes(name).c_str()) == 0
            ? 0
            : errno;
    }

private:
    static SystemError Opened(int fd, std::unique_ptr<files::File>& file)
    {
        if (fd < 0)
            return errno;
        file = std::make_unique<PosixFile>(fd);
        return 0;
    }

    FileDescriptor handle_; // a handle that only finds names (O_PATH)
    std::string path_;
};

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

// Walks the path one part at a time, from the root or the working folder, following
// symbolic links to their final target (which need not exist yet) under the rule of
// LinkRefusal, and ".." as the kernel does, from where the walk stands. Returns the
// system's reason when the path cannot be walked.
SystemError Resolve(const std::string& path, files::Place& place)
{
    FileDescriptor folder;
    std::string folderPath;
    const auto startAt = [&](bool root) {
        folder.Reset(::open(root ? "/" : ".", kFolderHandle));
        if (!folder.valid())
            return errno;
        folderPath = root ? "/" : CurrentFolder();
        return 0;
    };
    const auto found = [&](std::string name) {
        place.folder = std::make_unique<PosixFolder>(std::move(folder), std::move(folderPath));
        place.name = FileNameFromBytes(name);
        return 0;
    };
    if (const SystemError error = startAt(path.front() == '/'))
        return error;
    std::vector<std::string> pending;
    PushParts(path, pending);
    place.asFolder = path.back() == '/';
    for (int hops = 0; !pending.empty();) {
        const std::string part = std::move(pending.back());
        pending.pop_back();
        const bool last = pending.empty();
        if (part == "." || part == "..") {
            if (part == "..") {
                folder.Reset(::openat(folder.get(), "..", kFolderHandle));
                if (!folder.valid())
                    return errno;
                folderPath = FolderOf(folderPath);
            }
            if (last)
                return EISDIR;
            continue;
        }
        // The entry itself, never what a link in its place points to.
        FileDescriptor entry(::openat(folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry.valid()) {
            if (errno != ENOENT || !last)
                return errno;
            return found(part); // a new file
        }
        struct stat st {};
        if (::fstat(entry.get(), &st) != 0)
            return errno;
        if (S_ISLNK(st.st_mode)) {
            if (++hops > kMaxLinkHops)
                return ELOOP;
            if (const int refusal = LinkRefusal(folder.get(), st))
                return refusal;
            std::string target;
            if (!ReadLink(entry.get(), static_cast<std::size_t>(st.st_size), target))
                return errno;
            if (target.empty())
                return ENOENT;
            if (last && target.back() == '/')
                place.asFolder = true;
            if (target.front() == '/') {
                if (const SystemError error = startAt(true))
                    return error;
            }
            PushParts(target, pending);
            continue;
        }
        if (last)
            return found(part);
        if (!S_ISDIR(st.st_mode))
            return ENOTDIR;
        folder = std::move(entry);
        folderPath = Join(folderPath, part);
    }
    // The path names a folder ("/", "a/..").
    return EISDIR;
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

class PosixFileSystem final : public files::FileSystem {
public:
    SystemError OpenToRead(std::u16string_view fileName, std::unique_ptr<files::File>& file,
                           std::uint64_t& size) override
    {
        // O_NONBLOCK: opening a FIFO must not wait for a writer; the type check below refuses it.
        FileDescriptor fd(::open(FileNameToBytes(fileName).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!fd.valid())
            return errno;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0)
            return errno;
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        // A FIFO, device or socket has no fixed content to read whole; "Invalid argument"
        // says that the name is fine but does not denote a file the editor can open.
        // (A socket never gets here: opening one already fails with its own reason.)
        if (!S_ISREG(st.st_mode))
            return EINVAL;
        const int flags = ::fcntl(fd.get(), F_GETFL);
        if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
            return errno;
        ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        size = static_cast<std::uint64_t>(st.st_size);
        file = std::make_unique<PosixFile>(fd.Release());
        return 0;
    }

    SystemError Locate(std::u16string_view fileName, files::Place& place) override
    {
        const std::string given = FileNameToBytes(fileName);
        return given.empty() ? ENOENT : Resolve(given, place);
    }

    // Made with every missing folder above it (a new account has no cache folder yet).
    SystemError BackupFolder(bool make, std::unique_ptr<files::Folder>& folder) override
    {
        const std::string cache = CacheFolder();
        if (cache.empty())
            return EACCES;
        const std::string path = CacheBackupFolder(cache);
        for (std::size_t end = path.find('/', 1); make; end = path.find('/', end + 1)) {
            const std::string above = path.substr(0, end);
            if (::mkdir(above.c_str(), 0700) != 0 && errno != EEXIST)
                return errno;
            if (end == std::string::npos)
                break;
        }
        FileDescriptor handle(::open(path.c_str(), kFolderHandle));
        if (!handle.valid())
            return errno;
        struct stat st {};
        if (make && ::fstat(handle.get(), &st) != 0)
            return errno;
        // A folder of somebody else's would show them the backups.
        if (make && st.st_uid != ::geteuid())
            return EACCES;
        folder = std::make_unique<PosixFolder>(std::move(handle), path);
        return 0;
    }
};

} // namespace

files::FileSystem& files::PlatformFileSystem()
{
    static PosixFileSystem fs;
    return fs;
}

std::string files::SystemText(SystemError error) { return std::generic_category().message(error); }

bool files::Interrupted(SystemError error) { return error == EINTR; }
bool files::NameTaken(SystemError error) { return error == EEXIST; }
bool files::RefusesNewFile(SystemError) { return false; }
bool files::CannotReplace(SystemError error) { return error == EXDEV || error == EBUSY; }
const files::SystemError files::kFileTooLarge = EFBIG;
const files::SystemError files::kNoFreeName = EEXIST;

std::u16string files::SideStem(std::u16string_view targetName)
{
    std::string stem = FileNameToBytes(targetName);
    if (stem.size() > kSideStemBytes) {
        std::size_t cut = kSideStemBytes;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
            --cut;
        stem.resize(cut);
    }
    return FileNameFromBytes(stem);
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

} // namespace ardelka
