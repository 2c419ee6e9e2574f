#include "Files.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FilesSystem.h"
#include "Unicode.h"

// The file functions' calls of the system, on Windows.

namespace ardelka {

namespace {

using files::SystemError;

// A side file's name starts with the target's name cut to this many units: room for the
// rest within the 255 units a name may have.
constexpr std::size_t kSideStemUnits = 200;
// Every handle here lets others read, write, rename and delete the file meanwhile, as
// the system's own editor does, so that an open file never locks anybody out.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The attributes a replacing file carries over from the file it replaces.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// FILETIME counts 100 ns from 1601-01-01; this many of them lie before 1970-01-01.
constexpr std::uint64_t kFileTimeOf1970 = 116444736000000000ull;

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// 0 when a call succeeded, else the thread's last error.
SystemError Result(BOOL succeeded) { return succeeded ? 0 : static_cast<SystemError>(GetLastError()); }

// An open handle, closed when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) noexcept : h_(h) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const noexcept { return h_; }
    bool valid() const noexcept { return h_ != INVALID_HANDLE_VALUE; }
    // Gives the handle up without closing it.
    HANDLE Release() noexcept
    {
        const HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h;
    }
    // Closes now; returns the error, 0 when none.
    DWORD Close() noexcept
    {
        const HANDLE h = Release();
        return h != INVALID_HANDLE_VALUE && !CloseHandle(h) ? GetLastError() : 0;
    }

private:
    HANDLE h_;
};

HANDLE OpenExisting(const std::u16string& path, DWORD access, DWORD flags = 0)
{
    return CreateFileW(W(path), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

class WinFile final : public files::File {
public:
    explicit WinFile(HANDLE h) noexcept : h_(h) {}

    // The portable part never asks for more than a DWORD's count at once.
    SystemError Read(std::uint8_t* data, std::size_t size, std::size_t& done) override
    {
        DWORD n = 0;
        const SystemError error = Result(ReadFile(h_.get(), data, static_cast<DWORD>(size), &n, nullptr));
        done = n;
        return error;
    }
    SystemError Write(const std::uint8_t* data, std::size_t size, std::size_t& done) override
    {
        DWORD n = 0;
        const SystemError error = Result(WriteFile(h_.get(), data, static_cast<DWORD>(size), &n, nullptr));
        done = n;
        return error;
    }
    // A device that keeps no cache cannot flush, and has nothing to wait for.
    SystemError Flush() override
    {
        const SystemError error = Result(FlushFileBuffers(h_.get()));
        return error == ERROR_INVALID_FUNCTION ? 0 : error;
    }
    SystemError SetLength(std::uint64_t length) override
    {
        LARGE_INTEGER at;
        at.QuadPart = static_cast<LONGLONG>(length);
        return Result(SetFilePointerEx(h_.get(), at, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(h_.get()) != 0);
    }
    SystemError Close() override { return static_cast<SystemError>(h_.Close()); }

private:
    Handle h_;
};

SystemError Opened(HANDLE h, std::unique_ptr<files::File>& file)
{
    if (h == INVALID_HANDLE_VALUE)
        return static_cast<SystemError>(GetLastError());
    file = std::make_unique<WinFile>(h);
    return 0;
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
        const DWORD n = GetFullPathNameW(W(name), static_cast<DWORD>(full.size()),
                                         reinterpret_cast<wchar_t*>(full.data()), nullptr);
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

bool IdentifyPath(const std::u16string& path, BY_HANDLE_FILE_INFORMATION& info)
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

std::int64_t UnixSeconds(const FILETIME& time)
{
    const std::uint64_t ticks = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
    return static_cast<std::int64_t>((ticks - kFileTimeOf1970) / 10000000ull);
}

// ---------------------------------------------------------------------------
// Folders, by their paths.

class WinFolder final : public files::Folder {
public:
    explicit WinFolder(std::u16string path) : path_(std::move(path)) {}

    std::u16string Path(std::u16string_view name) const override { return ShownPath(Join(path_, name)); }
    // Windows tells only when a file is made (RefusesNewFile).
    bool TakesNewFiles() override { return true; }
    SystemError Create(std::u16string_view name, bool hidden, bool, std::unique_ptr<files::File>& file) override
    {
        return Opened(CreateFileW(W(Join(path_, name)), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL, nullptr),
                      file);
    }
    SystemError Open(std::u16string_view name, bool forWriting, std::unique_ptr<files::File>& file) override
    {
        return Opened(OpenExisting(Join(path_, name), forWriting ? GENERIC_WRITE : GENERIC_READ), file);
    }
    SystemError Remove(std::u16string_view name) override { return Result(DeleteFileW(W(Join(path_, name)))); }
    SystemError Unhide(std::u16string_view hidden, std::u16string_view shown) override
    {
        const std::u16string to = Join(path_, shown);
        if (const SystemError error = Result(MoveFileExW(W(Join(path_, hidden)), W(to), MOVEFILE_WRITE_THROUGH)))
            return error;
        // Only how the file is listed: a backup that stays hidden is whole all the same.
        SetFileAttributesW(W(to), FILE_ATTRIBUTE_NORMAL);
        return 0;
    }
    // A folder's entries are written through by the file system itself.
    SystemError Sync() override { return 0; }
    SystemError Examine(std::u16string_view name, bool, files::Target& target) override
    {
        // A name written as a folder's ("dir\").
        if (name.empty())
            return ERROR_INVALID_NAME;
        const std::u16string path = Join(path_, name);
        const DWORD attributes = GetFileAttributesW(W(path));
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            // A missing folder shows up when the new file is created, with the same reason.
            const DWORD error = GetLastError();
            return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND ? static_cast<SystemError>(error) : 0;
        }
        // The system refuses both to open a folder or a read-only file for writing.
        if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
            return ERROR_ACCESS_DENIED;
        // Opening it for writing tells whether we may, and which file it is.
        Handle file(OpenExisting(path, GENERIC_READ | GENERIC_WRITE));
        if (!file.valid())
            return static_cast<SystemError>(GetLastError());
        if (GetFileType(file.get()) != FILE_TYPE_DISK)
            return ERROR_INVALID_PARAMETER;
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(file.get(), &info))
            return static_cast<SystemError>(GetLastError());
        target = {true, info.nNumberOfLinks, IdentityTag(info), 0, 0, 0, attributes};
        return 0;
    }
    bool Identify(std::u16string_view name, std::u16string& identity) override
    {
        BY_HANDLE_FILE_INFORMATION info;
        if (!IdentifyPath(Join(path_, name), info))
            return false;
        identity = IdentityTag(info);
        return true;
    }
    std::vector<files::FolderEntry> List(const std::function<bool(std::u16string_view)>& wanted) override
    {
        std::vector<files::FolderEntry> entries;
        WIN32_FIND_DATAW entry;
        const HANDLE listing = FindFirstFileW(W(Join(path_, u"*")), &entry);
        if (listing == INVALID_HANDLE_VALUE)
            return entries;
        do {
            std::u16string name(reinterpret_cast<const char16_t*>(entry.cFileName));
            if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
                !wanted(name))
                continue;
            entries.push_back({std::move(name), (std::uint64_t{entry.nFileSizeHigh} << 32) | entry.nFileSizeLow,
                               UnixSeconds(entry.ftLastWriteTime)});
        } while (FindNextFileW(listing, &entry));
        FindClose(listing);
        return entries;
    }

    // The replace keeps the old file's security descriptor, its owner and access among it.
    SystemError KeepOwner(files::File&, const files::Target&) override { return 0; }
    SystemError KeepAccess(files::File&, std::u16string_view, const files::Target&) override { return 0; }
    // The attributes go on once the file is whole: it is hidden while it is written.
    SystemError KeepAttributes(std::u16string_view replacement, const files::Target& old) override
    {
        const DWORD attributes = old.exists ? old.attributes & kKeptAttributes : FILE_ATTRIBUTE_ARCHIVE;
        return Result(
            SetFileAttributesW(W(Join(path_, replacement)), attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL));
    }
    // The new file takes the old one's place and keeps its identity's outward marks: its
    // security descriptor, creation time and short name.
    SystemError Replace(std::u16string_view replacement, std::u16string_view name, const files::Target& old) override
    {
        const std::u16string from = Join(path_, replacement);
        const std::u16string to = Join(path_, name);
        if (old.exists)
            return Result(ReplaceFileW(W(to), W(from), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr));
        return Result(MoveFileExW(W(from), W(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    }

private:
    std::u16string path_;
};

class WinFileSystem final : public files::FileSystem {
public:
    SystemError OpenToRead(std::u16string_view fileName, std::unique_ptr<files::File>& file,
                           std::uint64_t& size) override
    {
        Handle h(OpenExisting(SystemPath(fileName), GENERIC_READ, FILE_FLAG_SEQUENTIAL_SCAN));
        if (!h.valid())
            return static_cast<SystemError>(GetLastError());
        // A pipe or a device has no fixed content to read whole.
        if (GetFileType(h.get()) != FILE_TYPE_DISK)
            return ERROR_INVALID_PARAMETER;
        LARGE_INTEGER reported;
        if (!GetFileSizeEx(h.get(), &reported))
            return static_cast<SystemError>(GetLastError());
        size = static_cast<std::uint64_t>(reported.QuadPart);
        file = std::make_unique<WinFile>(h.Release());
        return 0;
    }

    SystemError Locate(std::u16string_view fileName, files::Place& place) override
    {
        if (fileName.empty())
            return ERROR_PATH_NOT_FOUND;
        const std::u16string target = FollowLinks(SystemPath(fileName));
        place.folder = std::make_unique<WinFolder>(FolderOf(target));
        place.name = NameOf(target);
        return 0;
    }

    // Made when missing.
    SystemError BackupFolder(bool make, std::unique_ptr<files::Folder>& folder) override
    {
        std::u16string path = CacheFolder();
        if (path.empty())
            return ERROR_ACCESS_DENIED;
        for (const auto part : kCacheBackupParts) {
            path = Join(path, part);
            if (make && !CreateDirectoryW(W(path), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                return ERROR_ACCESS_DENIED;
        }
        folder = std::make_unique<WinFolder>(path);
        return 0;
    }
};

} // namespace

files::FileSystem& files::PlatformFileSystem()
{
    static WinFileSystem fs;
    return fs;
}

std::string files::SystemText(SystemError error)
{
    wchar_t* buffer = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                       nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = n != 0 ? ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), n))
                              : "System error " + std::to_string(error);
    LocalFree(buffer);
    return text;
}

// Windows breaks no call off to have it made again.
bool files::Interrupted(SystemError) { return false; }
bool files::NameTaken(SystemError error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }
bool files::RefusesNewFile(SystemError error) { return error == ERROR_ACCESS_DENIED; }
// Another program holds the file open without letting it be replaced, or the folder lets
// nobody remove it.
bool files::CannotReplace(SystemError error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}
const files::SystemError files::kFileTooLarge = ERROR_FILE_TOO_LARGE;
const files::SystemError files::kNoFreeName = ERROR_FILE_EXISTS;

// Never cut inside a pair of surrogates.
std::u16string files::SideStem(std::u16string_view targetName)
{
    std::u16string stem(targetName);
    if (stem.size() > kSideStemUnits) {
        std::size_t cut = kSideStemUnits;
        if (stem[cut] >= 0xDC00 && stem[cut] <= 0xDFFF)
            --cut;
        stem.resize(cut);
    }
    return stem;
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
    return IdentifyPath(first, one) && IdentifyPath(second, two) &&
        one.dwVolumeSerialNumber == two.dwVolumeSerialNumber && one.nFileIndexHigh == two.nFileIndexHigh &&
        one.nFileIndexLow == two.nFileIndexLow;
}

// A Windows name is UTF-16 already: a dialog gives back the very name.
std::u16string ResolveShownFileName(std::u16string_view fileName) { return std::u16string(fileName); }

} // namespace ardelka
