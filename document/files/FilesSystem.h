#pragma once
// What the portable part of the file functions (Files.cpp) shares with the part for
// each platform (FilesPosix.cpp, FilesWin32.cpp). Internal to document/.
#include <algorithm>
#include <cstdint>
#include <optional>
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

// Reads a file into buffer, which holds the size the system reported, through
// readSome(data, room), which gives the bytes it read (0 at the end) or throws: in steps
// told to progress when it is given, then on to the end, since the size is only what
// the file reports (files under /proc report 0, and a file may grow while it is read).
// tooLarge() throws when the content reaches limit.
template <class ReadSome, class TooLarge>
void ReadAll(Bytes& buffer, std::uint64_t limit, const ProgressFn& progress, ReadSome&& readSome,
             TooLarge&& tooLarge)
{
    const std::size_t size = buffer.size();
    const std::size_t step = progress ? static_cast<std::size_t>(kProgressStep) : size;
    std::size_t done = 0;
    while (done < size) {
        const std::size_t n = readSome(buffer.data() + done, std::min(size - done, step));
        // The file shrank under us: the bytes promised by its size are not there.
        if (n == 0)
            ThrowReadError(0);
        done += n;
        if (progress)
            progress(done, size);
    }
    // For an ordinary file this is one read that finds the end.
    std::uint8_t probe[4096];
    for (;;) {
        const std::size_t n = readSome(probe, sizeof probe);
        if (n == 0)
            break;
        if (done + n >= limit)
            tooLarge();
        // Doubling, but never past the limit, where the read stops anyway.
        if (buffer.capacity() < done + n)
            buffer.reserve(
                static_cast<std::size_t>(std::min<std::uint64_t>(std::max(done + n, buffer.capacity() * 2), limit)));
        buffer.insert(buffer.end(), probe, probe + n);
        done += n;
    }
}

// A side file (the temporary file of a new content, the backup of an old one) is named
// after its target: the target's name cut short (and, for a backup that the file's other
// names or its identity must find, a dot and that identity), a dot, a random tag of this
// many letters and digits, and a suffix. A name that starts with a dot is a file not
// complete when it was made: the temporary file of a new content, and a backup until it
// is whole on disk, when it takes its name without the dot.
inline constexpr int kSideTagLength = 8;
// Random tags tried before a side file is given up as impossible to create.
inline constexpr int kSideNameAttempts = 100;
inline constexpr char kSideTagDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

template <class Char>
struct SideSuffix {
    static constexpr Char kTemporary[] = {Char('.'), Char('t'), Char('m'), Char('p'), Char(0)};
    static constexpr Char kBackup[] = {Char('.'), Char('b'), Char('a'), Char('k'), Char(0)};
};

// The part of a side file's name before its tag, when name is one: the dot when hidden,
// the part, a dot, a tag, the suffix.
template <class Char>
std::optional<std::basic_string_view<Char>> SidePrefix(std::basic_string_view<Char> name,
                                                       std::basic_string_view<Char> suffix, bool hidden)
{
    if (hidden) {
        if (name.empty() || name.front() != Char('.'))
            return std::nullopt;
        name.remove_prefix(1);
    }
    if (name.size() < 2 + kSideTagLength + suffix.size() || !name.ends_with(suffix))
        return std::nullopt;
    name.remove_suffix(suffix.size());
    const auto tag = name.substr(name.size() - kSideTagLength);
    for (const Char c : tag)
        if (!((c >= Char('0') && c <= Char('9')) || (c >= Char('a') && c <= Char('z'))))
            return std::nullopt;
    name.remove_suffix(kSideTagLength);
    if (name.back() != Char('.'))
        return std::nullopt;
    name.remove_suffix(1);
    return name;
}

// What a folder's entry is of a file's left-overs, if it is one: stem is the start of the
// names of the file's own side files (empty in the cache folder, where only the identity
// counts), identity the file's (empty when it has none).
template <class Char>
std::optional<LeftoverKind> LeftoverKindOf(std::basic_string_view<Char> name, std::basic_string_view<Char> stem,
                                           std::basic_string_view<Char> identity)
{
    const auto ours = [&](std::basic_string_view<Char> prefix) {
        if (!stem.empty() && prefix == stem)
            return true;
        return !identity.empty() && prefix.size() > identity.size() + 1 && prefix.ends_with(identity) &&
            prefix[prefix.size() - identity.size() - 1] == Char('.');
    };
    const std::basic_string_view<Char> temporary = SideSuffix<Char>::kTemporary;
    const std::basic_string_view<Char> backup = SideSuffix<Char>::kBackup;
    if (const auto prefix = SidePrefix(name, temporary, true); prefix && !stem.empty() && *prefix == stem)
        return LeftoverKind::NewContent;
    if (const auto prefix = SidePrefix(name, backup, true); prefix && ours(*prefix))
        return LeftoverKind::UnfinishedBackup;
    if (const auto prefix = SidePrefix(name, backup, false); prefix && ours(*prefix))
        return LeftoverKind::Backup;
    return std::nullopt;
}

} // namespace ardelka::files
