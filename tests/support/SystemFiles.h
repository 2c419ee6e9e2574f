#pragma once
// What the file tests need of the platform they run on: a fresh folder, paths spelled
// as the program spells them, and the system's own texts for the reasons a file call fails.
#include <cerrno>
#include <filesystem>
#include <random>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cstring>
#include <cerrno>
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
    while (!reason.empty() && (reason.back() == '.' || reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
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
