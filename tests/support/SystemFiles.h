#pragma once
// What the file tests need of the platform they run on: a fresh folder, paths spelled
// as the program spells them, and the system's own texts for the reasons a file call fails.
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>
#else
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <cstring>
#endif

#include "Unicode.h"

namespace ardelka::fixtures {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// Why a file call fails, in the cases the tests bring about.
enum class Failure {
    MissingFile,
    MissingFolder,
    OpenFolder,
    CreateOverFolder,
    ReadOnly,
    NotAFile, // a device, a pipe
    TooLarge,
    InputOutput,
    DiskFull,
};

// The system's text for a failure, as the messages give it: without a final full stop.
inline std::string SystemReason(Failure failure)
{
#ifdef _WIN32
    // What the Win32 calls report; a folder and a read-only file are both "access denied".
    DWORD code = ERROR_ACCESS_DENIED;
    switch (failure) {
    case Failure::MissingFile: code = ERROR_FILE_NOT_FOUND; break;
    case Failure::MissingFolder: code = ERROR_PATH_NOT_FOUND; break;
    case Failure::InputOutput: code = ERROR_IO_DEVICE; break;
    case Failure::DiskFull: code = ERROR_DISK_FULL; break;
    case Failure::NotAFile: code = ERROR_INVALID_PARAMETER; break;
    case Failure::TooLarge: code = ERROR_FILE_TOO_LARGE; break;
    default: break;
    }
    wchar_t text[512];
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                   512, nullptr);
    // A system without a text for the error (Wine has none for some) gets its number.
    std::string reason = n != 0 ? ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), n))
                                : "System error " + std::to_string(code);
#else
    int code = ENOENT;
    switch (failure) {
    case Failure::OpenFolder:
    case Failure::CreateOverFolder: code = EISDIR; break;
    case Failure::ReadOnly: code = EACCES; break;
    case Failure::InputOutput: code = EIO; break;
    case Failure::DiskFull: code = ENOSPC; break;
    case Failure::NotAFile: code = EINVAL; break;
    case Failure::TooLarge: code = EFBIG; break;
    default: break;
    }
    std::string reason = std::strerror(code);
#endif
    while (!reason.empty() &&
           (reason.back() == '.' || reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}

// The system's own error for an errno value a test gives: itself on POSIX, the Win32
// error of that meaning on Windows (an input or output error for any other).
inline int NativeError(int errnoValue)
{
#ifdef _WIN32
    switch (errnoValue) {
    case 0: return 0;
    case ENOSPC: return ERROR_DISK_FULL;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    default: return ERROR_IO_DEVICE;
    }
#else
    return errnoValue;
#endif
}

// A file's identity, which a replacement does not keep: its device (or volume) and index;
// empty when there is no such file.
inline std::string FileIdentity(const std::string& path)
{
#ifdef _WIN32
    const std::u16string name = FromUtf8(path);
    const HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(name.c_str()), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    return known ? std::to_string(info.dwVolumeSerialNumber) + '-' + std::to_string(info.nFileIndexHigh) + '-' +
            std::to_string(info.nFileIndexLow)
                 : std::string();
#else
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? std::to_string(st.st_dev) + '-' + std::to_string(st.st_ino)
                                           : std::string();
#endif
}

// The file's access control list as the system holds it; empty when it has none of its own.
inline std::string AccessList(const std::string& path)
{
#ifdef _WIN32
    const std::u16string name = FromUtf8(path);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL list = nullptr;
    if (GetNamedSecurityInfoW(reinterpret_cast<const wchar_t*>(name.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    wchar_t* text = nullptr;
    std::string result;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr))
        result = ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text)));
    LocalFree(text);
    LocalFree(descriptor);
    return result;
#else
    char value[1024];
    const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", value, sizeof value);
    return n > 0 ? std::string(value, static_cast<std::size_t>(n)) : std::string();
#endif
}

// Gives the file an access control list of its own, which a new file beside it would not
// get: its owner may read and write it, another user may not even read it. False where
// the file system keeps none (Wine keeps none of its own either: it reports the list set
// and shows the one of the file's mode).
inline bool GiveAccessList(const std::string& path)
{
#ifdef _WIN32
    const std::string before = AccessList(path);
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    alignas(TOKEN_USER) unsigned char buffer[256];
    DWORD size = 0;
    wchar_t* me = nullptr;
    const bool known = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &me);
    CloseHandle(token);
    if (!known)
        return false;
    // Denials first, as the system orders them.
    const std::u16string sddl =
        u"D:P(D;;FA;;;AN)(A;;FA;;;SY)(A;;FA;;;" + std::u16string(reinterpret_cast<const char16_t*>(me)) + u")";
    LocalFree(me);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(reinterpret_cast<const wchar_t*>(sddl.c_str()),
                                                              SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL list = nullptr;
    const std::u16string name = FromUtf8(path);
    const bool set = GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) &&
        SetNamedSecurityInfoW(const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(name.c_str())), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, list,
                              nullptr) == ERROR_SUCCESS;
    LocalFree(descriptor);
    return set && AccessList(path) != before;
#else
    // rw- for the owner, nothing for "nobody" (65534), r-- for the rest, in the kernel's form.
    std::string value;
    const auto put = [&value](std::uint32_t n, int bytes) {
        for (int i = 0; i < bytes; ++i)
            value += static_cast<char>((n >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    for (const auto& [tag, perm, id] :
         {std::tuple{0x01u, 6u, 0xFFFFFFFFu}, std::tuple{0x02u, 0u, 65534u}, std::tuple{0x04u, 4u, 0xFFFFFFFFu},
          std::tuple{0x10u, 4u, 0xFFFFFFFFu}, std::tuple{0x20u, 4u, 0xFFFFFFFFu}}) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    }
    return ::setxattr(path.c_str(), "system.posix_acl_access", value.data(), value.size(), 0) == 0;
#endif
}

// Where the user's cache folder is named: the save's backups of files whose own folder
// takes no new file go there.
#ifdef _WIN32
inline constexpr char kCacheFolderVariable[] = "LOCALAPPDATA";
#else
inline constexpr char kCacheFolderVariable[] = "XDG_CACHE_HOME";
#endif

// Sets an environment variable; an empty value removes it.
inline void SetEnvironment(const char* name, const std::string& value)
{
#ifdef _WIN32
    const std::u16string wide = FromUtf8(name);
    const std::u16string text = FromUtf8(value);
    SetEnvironmentVariableW(reinterpret_cast<const wchar_t*>(wide.c_str()),
                            value.empty() ? nullptr : reinterpret_cast<const wchar_t*>(text.c_str()));
#else
    if (value.empty())
        ::unsetenv(name);
    else
        ::setenv(name, value.c_str(), 1);
#endif
}

inline std::string Utf8Path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A test's relative name ("folder/a.txt") in the system's spelling.
inline std::string Native(std::string name)
{
    for (char& c : name)
        if (c == '/')
            c = kSeparator;
    return name;
}

// A new empty folder in the system's temporary folder, its full path spelled as
// ExpandFileName spells it (links resolved, so that expected paths match).
inline std::string MakeTempFolder(const std::string& prefix)
{
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
        const std::filesystem::path folder = base / (prefix + std::to_string(random()));
        if (std::filesystem::create_directory(folder))
            return Utf8Path(std::filesystem::canonical(folder));
    }
}

} // namespace ardelka::fixtures
