#include "Files.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Errors.h"
#include "FilesSystem.h"
#include "Unicode.h"

// Reading and writing files with the Win32 calls, with the rules the POSIX part keeps:
// a save never loses what was on disk, and a file with more names stays one file.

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

// One ReadFile or WriteFile call moves at most this much (its count is a DWORD).
constexpr DWORD kMaxChunk = DWORD{1} << 30;
// A file copied into its backup and back goes through a buffer of this size.
constexpr DWORD kCopyChunk = DWORD{1} << 20;
// A side file's name starts with the target's name cut to this many units: room for the
// rest within the 255 units a name may have.
constexpr std::size_t kSideStemUnits = 200;
// Every handle here lets others read, write, rename and delete the file meanwhile, as
// the system's own editor does, so that an open file never locks anybody out.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The attributes a replacing file carries over from the file it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// FILETIME counts 100 ns from 1601-01-01; this many of them lie before 1970-01-01.
constexpr std::uint64_t kFileTimeOf1970 = 116444736000000000ull;

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// The system error a test's injected errno value stands for.
DWORD FromErrno(int error)
{
    switch (error) {
    case 0: return 0;
    case ENOSPC: return ERROR_DISK_FULL;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    default: return ERROR_IO_DEVICE;
    }
}

// True, with the thread's last error set, when an injected fault takes this call.
bool Faulted(FileCall call)
{
    int error = 0;
    if (!files::Faulted(call, error))
        return false;
    SetLastError(FromErrno(error));
    return true;
}

// ---------------------------------------------------------------------------
// System calls, with the seam for injected faults. Each returns false with the
// thread's last error set; an injected error 0 moves no bytes and succeeds.

bool SysRead(HANDLE h, void* data, DWORD size, DWORD& done)
{
    done = 0;
    if (Faulted(FileCall::Read))
        return GetLastError() == 0;
    return ReadFile(h, data, size, &done, nullptr) != 0;
}

bool SysWrite(HANDLE h, const void* data, DWORD size, DWORD& done)
{
    done = 0;
    if (Faulted(FileCall::Write))
        return GetLastError() == 0;
    return WriteFile(h, data, size, &done, nullptr) != 0;
}

bool SysFlush(HANDLE h) { return !Faulted(FileCall::Fsync) && FlushFileBuffers(h) != 0; }

bool SysSetLength(HANDLE h, std::uint64_t length)
{
    if (Faulted(FileCall::Truncate))
        return false;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(length);
    return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(h) != 0;
}

bool SysSetAttributes(const std::u16string& path, DWORD attributes)
{
    return !Faulted(FileCall::SetAttribute) && SetFileAttributesW(W(path), attributes) != 0;
}

// The new file takes the old one's place and keeps its identity's outward marks: its
// security descriptor, creation time and short name.
bool SysReplace(const std::u16string& target, const std::u16string& replacement)
{
    return !Faulted(FileCall::Rename) &&
        ReplaceFileW(W(target), W(replacement), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
}

bool SysMove(const std::u16string& from, const std::u16string& to)
{
    return !Faulted(FileCall::Rename) &&
        MoveFileExW(W(from), W(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// The same, but never over a file of the new name.
bool SysMoveNoReplace(const std::u16string& from, const std::u16string& to)
{
    return !Faulted(FileCall::Rename) && MoveFileExW(W(from), W(to), MOVEFILE_WRITE_THROUGH) != 0;
}

// An open handle, closed when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) noexcept : h_(h) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const noexcept { return h_; }
    bool valid() const noexcept { return h_ != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE h) noexcept
    {
        Close();
        h_ = h;
    }
    // Closes now; returns the error, 0 when none.
    DWORD Close() noexcept
    {
        const HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h != INVALID_HANDLE_VALUE && !CloseHandle(h) ? GetLastError() : 0;
    }

private:
    HANDLE h_;
};

HANDLE OpenExisting(const std::u16string& path, DWORD access, DWORD flags = 0)
{
    return CreateFileW(W(path), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

void WriteAll(HANDLE h, ByteView data)
{
    const std::uint8_t* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        DWORD n = 0;
        if (!SysWrite(h, p, static_cast<DWORD>(std::min<std::size_t>(left, kMaxChunk)), n))
            ThrowWriteError(GetLastError());
        if (n == 0)
            ThrowWriteError(0);
        p += n;
        left -= n;
    }
}

void SyncFile(HANDLE h)
{
    // A device that keeps no cache cannot flush, and has nothing to wait for.
    if (!SysFlush(h) && GetLastError() != ERROR_INVALID_FUNCTION)
        ThrowWriteError(GetLastError());
}

void SetLength(HANDLE h, std::uint64_t length)
{
    if (!SysSetLength(h, length))
        ThrowWriteError(GetLastError());
}

// Copies what `from` holds from where it stands to `to`. A failing read is a failure
// of the save, reported as a write error. Returns the bytes copied.
std::uint64_t CopyRest(HANDLE from, HANDLE to)
{
    std::vector<std::uint8_t> buffer(kCopyChunk);
    std::uint64_t total = 0;
    for (;;) {
        DWORD n = 0;
        if (!SysRead(from, buffer.data(), kCopyChunk, n))
            ThrowWriteError(GetLastError());
        if (n == 0)
            return total;
        WriteAll(to, ByteView(buffer.data(), n));
        total += n;
    }
}

// The new content: preamble, then bytes, told in steps when progress is given.
void WriteContent(HANDLE h, ByteView preamble, ByteView bytes, const ProgressFn& progress)
{
    WriteAll(h, preamble);
    if (!progress) {
        WriteAll(h, bytes);
        return;
    }
    const std::uint64_t total = bytes.size();
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t step = std::min<std::size_t>(bytes.size() - done, kProgressStep);
        WriteAll(h, bytes.subspan(done, step));
        done += step;
        progress(done, total);
    }
}

// ---------------------------------------------------------------------------
// Paths. The calls get the long form (\\?\C:\... or \\?\UNC\server\share\...), which
// lifts the old limit of 260 units; messages show the usual form.

constexpr std::u16string_view kLongPrefix = u"\\\\?\\";
constexpr std::u16string_view kLongUncPrefix = u"\\\\?\\UNC\\";

std::u16string FullPath(std::u16string_view fileName)
{
    const std::u16string name(fileName.empty() ? std::u16string_view(u".") : fileName);
    std::u16string full(MAX_PATH, u'\0');
    for (;;) {
        const DWORD n = GetFullPathNameW(W(name), static_cast<DWORD>(full.size()), reinterpret_cast<wchar_t*>(full.data()),
                                         nullptr);
        if (n == 0)
            return name;
        if (n < full.size()) {
            full.resize(n);
            return full;
        }
        full.resize(n);
    }
}

std::u16string SystemPath(std::u16string_view fileName)
{
    std::u16string full = FullPath(fileName);
    if (full.starts_with(kLongPrefix) || full.starts_with(u"\\\\.\\"))
        return full;
    if (full.starts_with(u"\\\\"))
        return std::u16string(kLongUncPrefix) + full.substr(2);
    return std::u16string(kLongPrefix) + full;
}

std::u16string ShownPath(const std::u16string& path)
{
    if (path.starts_with(kLongUncPrefix))
        return u"\\\\" + path.substr(kLongUncPrefix.size());
    if (path.starts_with(kLongPrefix))
        return path.substr(kLongPrefix.size());
    return path;
}

std::u16string FolderOf(const std::u16string& path)
{
    const auto slash = path.find_last_of(u'\\');
    return slash == std::u16string::npos ? std::u16string(u".") : path.substr(0, slash);
}

std::u16string NameOf(const std::u16string& path)
{
    const auto slash = path.find_last_of(u'\\');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string Join(const std::u16string& folder, std::u16string_view name)
{
    std::u16string path = folder;
    if (path.empty() || path.back() != u'\\')
        path += u'\\';
    path += name;
    return path;
}

// The file that writing through path reaches: symbolic links and junctions, of the
// file or of a folder on its way, are followed to the final target, as the system
// reports it for an open handle. A missing file is its own target.
std::u16string FollowLinks(const std::u16string& path)
{
    Handle h(OpenExisting(path, 0, FILE_FLAG_BACKUP_SEMANTICS));
    if (!h.valid())
        return path;
    std::u16string final(MAX_PATH, u'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(h.get(), reinterpret_cast<wchar_t*>(final.data()),
                                                  static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
        if (n == 0)
            return path;
        if (n < final.size()) {
            final.resize(n);
            return final;
        }
        final.resize(n);
    }
}

// The start of a side file's name: the target's name cut short, never inside a pair of surrogates.
std::u16string SideStem(const std::u16string& targetName)
{
    std::u16string stem = targetName;
    if (stem.size() > kSideStemUnits) {
        std::size_t cut = kSideStemUnits;
        if (stem[cut] >= 0xDC00 && stem[cut] <= 0xDFFF)
            --cut;
        stem.resize(cut);
    }
    return stem;
}

bool Identify(const std::u16string& path, BY_HANDLE_FILE_INFORMATION& info)
{
    Handle h(OpenExisting(path, 0, FILE_FLAG_BACKUP_SEMANTICS));
    return h.valid() && GetFileInformationByHandle(h.get(), &info) != 0;
}

// A backup kept in the user's cache folder names the file it belongs to by its
// identity, since files of one name from many folders meet there.
std::u16string IdentityTag(const BY_HANDLE_FILE_INFORMATION& info)
{
    const std::uint64_t index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return FromUtf8(std::to_string(info.dwVolumeSerialNumber) + '-' + std::to_string(index));
}

// The user's local cache folder (%LOCALAPPDATA%); empty when the environment names none.
std::u16string CacheFolder()
{
    std::u16string folder(MAX_PATH, u'\0');
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", reinterpret_cast<wchar_t*>(folder.data()),
                                            static_cast<DWORD>(folder.size()));
    if (n == 0 || n >= folder.size())
        return {};
    folder.resize(n);
    return SystemPath(folder);
}

constexpr std::u16string_view kCacheBackupParts[] = {u"ardelka", u"backups"};

// Where backups go when the file's own folder takes no new file; made when missing.
std::u16string BackupFolderInCache()
{
    std::u16string folder = CacheFolder();
    if (folder.empty())
        return {};
    for (const auto part : kCacheBackupParts) {
        folder = Join(folder, part);
        if (!CreateDirectoryW(W(folder), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return folder;
}

std::int64_t UnixSeconds(const FILETIME& time)
{
    const std::uint64_t ticks = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
    return static_cast<std::int64_t>((ticks - kFileTimeOf1970) / 10000000ull);
}

// Adds the regular files of the folder that are left-overs of a file to found: stem and
// identity as for LeftoverKindOf.
void CollectLeftovers(const std::u16string& folder, const std::u16string& stem, const std::u16string& identity,
                      std::vector<SaveLeftover>& found)
{
    WIN32_FIND_DATAW entry;
    const HANDLE listing = FindFirstFileW(W(Join(folder, u"*")), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::u16string name(reinterpret_cast<const char16_t*>(entry.cFileName));
        const auto kind = files::LeftoverKindOf<char16_t>(name, stem, identity);
        if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 || !kind)
            continue;
        found.push_back({ShownPath(Join(folder, name)),
                         (std::uint64_t{entry.nFileSizeHigh} << 32) | entry.nFileSizeLow,
                         UnixSeconds(entry.ftLastWriteTime), *kind});
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
}

// A new file beside the target with a name nobody else uses, removed again unless it
// is kept: a failed save leaves no trace of it.
class SideFile {
public:
    // Makes the file: the stem, a dot, a random tag and the suffix, after a dot when it
    // is hidden (and then hidden for the system too). Returns the error, 0 when made.
    DWORD Create(const std::u16string& folder, const std::u16string& stem, std::u16string_view suffix, bool hidden)
    {
        std::random_device random;
        for (int attempt = 0; attempt < kSideNameAttempts; ++attempt) {
            std::u16string tag;
            for (int i = 0; i < kSideTagLength; ++i)
                tag += static_cast<char16_t>(kSideTagDigits[random() % (sizeof kSideTagDigits - 1)]);
            path_ = Join(folder, (hidden ? u"." : u"") + stem + u'.' + tag + std::u16string(suffix));
            const HANDLE h = CreateFileW(W(path_), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                handle_.Reset(h);
                created_ = true;
                return 0;
            }
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
                return error;
        }
        return ERROR_FILE_EXISTS;
    }
    SideFile() = default;
    ~SideFile()
    {
        handle_.Close();
        if (created_ && !kept_)
            DeleteFileW(W(path_));
    }
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;

    HANDLE handle() const noexcept { return handle_.get(); }
    const std::u16string& path() const noexcept { return path_; }

    void Close()
    {
        if (const DWORD error = handle_.Close())
            ThrowWriteError(error);
    }
    // A hidden file, now complete and closed, takes its name without the dot, shown.
    void Unhide()
    {
        const std::u16string shown = Join(FolderOf(path_), NameOf(path_).substr(1));
        if (!SysMoveNoReplace(path_, shown))
            ThrowWriteError(GetLastError());
        path_ = shown;
        // Only how the file is listed: a backup that stays hidden is whole all the same.
        SetFileAttributesW(W(path_), FILE_ATTRIBUTE_NORMAL);
    }
    // From now on the file stays, whatever happens.
    void Keep() noexcept { kept_ = true; }

private:
    std::u16string path_;
    Handle handle_;
    bool created_ = false;
    bool kept_ = false;
};

// Puts the backup's content back over the file, which already has room for it.
// True when the file holds its old content again, on disk.
bool RestoreFromBackup(const std::u16string& target, const std::u16string& backupPath) noexcept
{
    try {
        Handle in(OpenExisting(backupPath, GENERIC_READ));
        Handle out(OpenExisting(target, GENERIC_WRITE));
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

// Used where the file must stay the same file (more hard links, a folder that takes no
// new file): overwrite it in place, but only after its old content is safe in a backup
// beside it, or in the user's cache folder when its own folder takes no new file. The
// backup is hidden until it is whole on disk, so that a save cut short never leaves a
// part of it under a backup's name. When the overwrite fails, the backup is copied back
// and the file is as it was; only when that fails too does the backup stay, named in
// the message.
void OverwriteInPlace(std::u16string_view fileName, const std::u16string& target,
                      const BY_HANDLE_FILE_INFORMATION& identity, ByteView preamble, ByteView bytes,
                      const ProgressFn& progress)
{
    // Files of one name from many folders meet in the cache, and a file's other names
    // must find its backup too: there the backup names the file by its identity.
    const std::u16string stem = SideStem(NameOf(target));
    const std::u16string identified = stem + u'.' + IdentityTag(identity);
    SideFile backup;
    DWORD error = backup.Create(FolderOf(target), identity.nNumberOfLinks > 1 ? identified : stem, u".bak", true);
    if (error == ERROR_ACCESS_DENIED) {
        const std::u16string cache = BackupFolderInCache();
        if (cache.empty())
            ThrowCreateError(fileName, error);
        error = backup.Create(cache, identified, u".bak", true);
    }
    if (error != 0)
        ThrowCreateError(fileName, error);
    {
        Handle source(OpenExisting(target, GENERIC_READ));
        if (!source.valid())
            ThrowCreateError(fileName, GetLastError());
        CopyRest(source.get(), backup.handle());
    }
    // The backup's folder entry is written through by the file system itself.
    SyncFile(backup.handle());
    backup.Close();
    backup.Unhide();

    // Not truncated first: the new bytes go over the old ones and the length is set
    // at the end, so the file is never cut short before its new content is there.
    Handle out(OpenExisting(target, GENERIC_WRITE));
    if (!out.valid())
        ThrowCreateError(fileName, GetLastError());
    try {
        WriteContent(out.get(), preamble, bytes, progress);
        SetLength(out.get(), std::uint64_t{preamble.size()} + bytes.size());
        SyncFile(out.get());
        if (const DWORD closeError = out.Close())
            ThrowWriteError(closeError);
    } catch (const EWriteError& failure) {
        out.Close();
        if (RestoreFromBackup(target, backup.path()))
            throw; // the file is as it was; the backup goes
        backup.Keep();
        files::ThrowWriteErrorKeepingBackup(failure.what(), ShownPath(backup.path()));
    }
}

// The new content goes to a hidden file of its own beside the target, which then
// replaces the target in one step, so a failure at any point leaves the old file as it
// was. The old file's attributes are carried over, and the replace keeps its security.
// Returns false, having changed nothing, where the existing file must be overwritten in
// place instead: the folder takes no new file, or the file cannot be replaced.
bool ReplaceWithNewFile(std::u16string_view fileName, const std::u16string& target, DWORD oldAttributes,
                        bool exists, ByteView preamble, ByteView bytes, const ProgressFn& progress)
{
    SideFile temp;
    if (const DWORD error = temp.Create(FolderOf(target), SideStem(NameOf(target)), u".tmp", true)) {
        if (exists && error == ERROR_ACCESS_DENIED)
            return false;
        ThrowCreateError(fileName, error);
    }
    WriteContent(temp.handle(), preamble, bytes, progress);
    SyncFile(temp.handle());
    temp.Close();
    const DWORD attributes = exists ? oldAttributes & kKeptAttributes : FILE_ATTRIBUTE_ARCHIVE;
    if (!SysSetAttributes(temp.path(), attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL))
        ThrowWriteError(GetLastError());
    if (!(exists ? SysReplace(target, temp.path()) : SysMove(temp.path(), target))) {
        // Another program holds the file open without letting it be replaced, or the
        // folder lets nobody remove it: its content can still change in place.
        const DWORD error = GetLastError();
        if (exists && (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
                       error == ERROR_UNABLE_TO_REMOVE_REPLACED))
            return false;
        ThrowWriteError(error);
    }
    temp.Keep();
    return true;
}

} // namespace

std::string files::Reason(SystemError error)
{
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                       FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                   nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = n != 0 ? ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), n))
                              : "System error " + std::to_string(error);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '.' || text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// ---------------------------------------------------------------------------

std::u16string ExpandFileName(std::u16string_view fileName) { return FullPath(fileName); }

bool SameFile(std::u16string_view a, std::u16string_view b)
{
    const std::u16string first = SystemPath(a);
    const std::u16string second = SystemPath(b);
    // Names differ from each other in case only on no Windows file system in use.
    if (CompareStringOrdinal(W(first), -1, W(second), -1, TRUE) == CSTR_EQUAL)
        return true;
    BY_HANDLE_FILE_INFORMATION one;
    BY_HANDLE_FILE_INFORMATION two;
    return Identify(first, one) && Identify(second, two) && one.dwVolumeSerialNumber == two.dwVolumeSerialNumber &&
        one.nFileIndexHigh == two.nFileIndexHigh && one.nFileIndexLow == two.nFileIndexLow;
}

// A Windows name is UTF-16 already: a dialog gives back the very name.
std::u16string ResolveShownFileName(std::u16string_view fileName) { return std::u16string(fileName); }

Bytes ReadWholeFile(std::u16string_view fileName, const ProgressFn& progress)
{
    Handle file(OpenExisting(SystemPath(fileName), GENERIC_READ, FILE_FLAG_SEQUENTIAL_SCAN));
    if (!file.valid())
        ThrowOpenError(fileName, GetLastError());
    // A pipe or a device has no fixed content to read whole.
    if (GetFileType(file.get()) != FILE_TYPE_DISK)
        ThrowOpenError(fileName, ERROR_INVALID_PARAMETER);
    LARGE_INTEGER reported;
    if (!GetFileSizeEx(file.get(), &reported))
        ThrowOpenError(fileName, GetLastError());
    const std::uint64_t limit = FileSizeLimit();
    if (static_cast<std::uint64_t>(reported.QuadPart) >= limit)
        ThrowOpenError(fileName, ERROR_FILE_TOO_LARGE);

    const auto size = static_cast<std::size_t>(reported.QuadPart);
    Bytes buffer(size);
    const auto readSome = [&](std::uint8_t* data, std::size_t room) {
        DWORD n = 0;
        if (!SysRead(file.get(), data, static_cast<DWORD>(std::min<std::size_t>(room, kMaxChunk)), n))
            ThrowReadError(GetLastError());
        return static_cast<std::size_t>(n);
    };
    files::ReadAll(buffer, limit, progress, readSome, [&] { ThrowOpenError(fileName, ERROR_FILE_TOO_LARGE); });
    return buffer;
}

std::vector<SaveLeftover> FindSaveLeftovers(std::u16string_view fileName)
{
    if (fileName.empty())
        return {};
    const std::u16string target = FollowLinks(SystemPath(fileName));
    BY_HANDLE_FILE_INFORMATION info;
    const bool exists = Identify(target, info);
    const std::u16string identity = exists ? IdentityTag(info) : std::u16string();
    std::vector<SaveLeftover> found;
    CollectLeftovers(FolderOf(target), SideStem(NameOf(target)), identity, found);
    if (std::u16string cache = CacheFolder(); !cache.empty() && exists) {
        for (const auto part : kCacheBackupParts)
            cache = Join(cache, part);
        CollectLeftovers(cache, {}, identity, found);
    }
    std::sort(found.begin(), found.end(), [](const SaveLeftover& a, const SaveLeftover& b) {
        return a.modified != b.modified ? a.modified < b.modified : a.fileName < b.fileName;
    });
    return found;
}

void WriteWholeFile(std::u16string_view fileName, ByteView preamble, ByteView bytes, const ProgressFn& progress)
{
    if (fileName.empty())
        ThrowCreateError(fileName, ERROR_PATH_NOT_FOUND);
    const std::u16string target = FollowLinks(SystemPath(fileName));
    if (target.back() == u'\\')
        ThrowCreateError(fileName, ERROR_INVALID_NAME);

    const DWORD attributes = GetFileAttributesW(W(target));
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists) {
        // A missing folder shows up when the new file is created, with the same reason.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            ThrowCreateError(fileName, error);
        ReplaceWithNewFile(fileName, target, 0, false, preamble, bytes, progress);
        return;
    }
    // The system refuses both to open a folder or a read-only file for writing.
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
        ThrowCreateError(fileName, ERROR_ACCESS_DENIED);
    BY_HANDLE_FILE_INFORMATION identity;
    {
        // Opening it for writing tells whether we may, and which file it is.
        Handle file(OpenExisting(target, GENERIC_READ | GENERIC_WRITE));
        if (!file.valid())
            ThrowCreateError(fileName, GetLastError());
        if (GetFileType(file.get()) != FILE_TYPE_DISK)
            ThrowCreateError(fileName, ERROR_INVALID_PARAMETER);
        if (!GetFileInformationByHandle(file.get(), &identity))
            ThrowCreateError(fileName, GetLastError());
    }
    // Replacing the file would cut it off from its other names.
    if (identity.nNumberOfLinks > 1 ||
        !ReplaceWithNewFile(fileName, target, attributes, true, preamble, bytes, progress))
        OverwriteInPlace(fileName, target, identity, preamble, bytes, progress);
}

} // namespace ardelka
