#pragma once
// What the portable part of the file functions (Files.cpp) shares with the part for
// each platform (FilesPosix.cpp, FilesWin32.cpp). Internal to document/.
#include <string>
#include <string_view>

#include "Files.h"

namespace ardelka::files {

// A system error: errno on POSIX, the thread's last error on Windows.
using SystemError = int;

// The system's text for an error, without a final full stop or line break:
// the error box adds its own full stop. Each platform has its own.
std::string Reason(SystemError error);

// True when an injected fault takes this call; injectedErrno is then the errno value
// the test gave (0: the call moves no bytes and reports no error).
bool Faulted(detail::FileCall call, int& injectedErrno);

// "Cannot open file "%s". %s", with the full path and the system's reason.
[[noreturn]] void ThrowOpenError(std::u16string_view fileName, SystemError error);
// "Cannot create file "%s". %s"
[[noreturn]] void ThrowCreateError(std::u16string_view fileName, SystemError error);
// "Stream read error[: reason]"; error 0: the system gave no reason.
[[noreturn]] void ThrowReadError(SystemError error);
// "Stream write error[: reason]"
[[noreturn]] void ThrowWriteError(SystemError error);
// A failed overwrite in place whose old content could not be put back: the message
// names the backup that holds it.
[[noreturn]] void ThrowWriteErrorKeepingBackup(const char* failure, std::u16string_view backupName);

// A side file (the temporary file of a new content, the backup of an old one) is named
// after its target: the target's name cut short, a dot, a random tag of this many
// letters and digits, and a suffix; the temporary file's name starts with a dot.
inline constexpr int kSideTagLength = 8;
// Random tags tried before a side file is given up as impossible to create.
inline constexpr int kSideNameAttempts = 100;
inline constexpr char kSideTagDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// True when name is a side file's: the dot when hidden, stem, a dot, a tag, suffix.
template <class Char>
bool IsSideName(std::basic_string_view<Char> name, std::basic_string_view<Char> stem,
                std::basic_string_view<Char> suffix, bool hidden)
{
    if (hidden) {
        if (name.empty() || name.front() != Char('.'))
            return false;
        name.remove_prefix(1);
    }
    if (name.size() != stem.size() + 1 + kSideTagLength + suffix.size() || !name.starts_with(stem) ||
        name[stem.size()] != Char('.') || !name.ends_with(suffix))
        return false;
    const auto tag = name.substr(stem.size() + 1, kSideTagLength);
    for (const Char c : tag)
        if (!((c >= Char('0') && c <= Char('9')) || (c >= Char('a') && c <= Char('z'))))
            return false;
    return true;
}

} // namespace ardelka::files
