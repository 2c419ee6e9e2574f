#include "Files.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "Errors.h"
#include "FilesSystem.h"
#include "HugePages.h"
#include "Unicode.h"

// The part of the file functions that every platform shares: which file system they use,
// the messages, and the whole-file read. The save is in SafeSave.cpp; the system's calls
// are in FilesPosix.cpp and FilesWin32.cpp.

namespace ardelka {

namespace {

// Files of this size or more are refused.
std::uint64_t sizeLimit = std::uint64_t{1} << 31;

// One read call moves at most this much; the kernel caps a call just below 2 GiB anyway,
// and a Win32 call's count is a DWORD.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

// Set by a test only; a save runs on a thread of its own, which reads it.
std::atomic<files::FileSystem*> inUse{nullptr};

// Reads a file into buffer, which holds the size the system reported: in steps told to
// progress when it is given, then on to the end, since the size is only what the file
// reports (files under /proc report 0, and a file may grow while it is read).
void ReadAll(std::u16string_view fileName, files::File& file, Bytes& buffer, std::uint64_t limit,
             const ProgressFn& progress)
{
    const auto readSome = [&file](std::uint8_t* data, std::size_t room) {
        for (;;) {
            std::size_t done = 0;
            const files::SystemError error = file.Read(data, std::min(room, kMaxChunk), done);
            if (error == 0)
                return done;
            if (!files::Interrupted(error))
                files::ThrowReadError(error);
        }
    };
    const std::size_t size = buffer.size();
    const std::size_t step = progress ? static_cast<std::size_t>(kProgressStep) : size;
    std::size_t done = 0;
    while (done < size) {
        const std::size_t n = readSome(buffer.data() + done, std::min(size - done, step));
        // The file shrank under us: the bytes promised by its size are not there.
        if (n == 0)
            files::ThrowReadError(0);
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
            files::ThrowOpenError(fileName, files::kFileTooLarge);
        // Doubling, but never past the limit, where the read stops anyway.
        if (buffer.capacity() < done + n)
            buffer.reserve(
                static_cast<std::size_t>(std::min<std::uint64_t>(std::max(done + n, buffer.capacity() * 2), limit)));
        buffer.insert(buffer.end(), probe, probe + n);
        done += n;
    }
}

} // namespace

namespace detail {

void SetFileSizeLimit(std::uint64_t bytes) { sizeLimit = bytes != 0 ? bytes : std::uint64_t{1} << 31; }

std::uint64_t FileSizeLimit() { return sizeLimit; }

} // namespace detail

namespace files {

FileSystem& CurrentFileSystem()
{
    FileSystem* fs = inUse.load();
    return fs != nullptr ? *fs : PlatformFileSystem();
}

FileSystem* UseFileSystem(FileSystem* fs) { return inUse.exchange(fs); }

std::string Reason(SystemError error)
{
    std::string text = SystemText(error);
    while (!text.empty() && (text.back() == '.' || text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

[[noreturn]] void ThrowOpenError(std::u16string_view fileName, SystemError error)
{
    throw EFOpenError("Cannot open file \"" + ToUtf8(ExpandFileName(fileName)) + "\". " + Reason(error));
}

[[noreturn]] void ThrowCreateError(std::u16string_view fileName, SystemError error)
{
    throw EFCreateError("Cannot create file \"" + ToUtf8(ExpandFileName(fileName)) + "\". " + Reason(error));
}

[[noreturn]] void ThrowReadError(SystemError error)
{
    throw EReadError(error != 0 ? "Stream read error: " + Reason(error) : std::string("Stream read error"));
}

[[noreturn]] void ThrowWriteError(SystemError error)
{
    throw EWriteError(error != 0 ? "Stream write error: " + Reason(error) : std::string("Stream write error"));
}

[[noreturn]] void ThrowWriteErrorKeepingBackup(const char* failure, std::u16string_view backupName)
{
    throw EWriteError(std::string(failure) + ". Původní obsah souboru je uložen v \"" +
                      ToUtf8(ExpandFileName(backupName)) + "\"");
}

} // namespace files

Bytes ReadWholeFile(std::u16string_view fileName, const ProgressFn& progress)
{
    std::unique_ptr<files::File> file;
    std::uint64_t reported = 0;
    if (const files::SystemError error = files::CurrentFileSystem().OpenToRead(fileName, file, reported))
        files::ThrowOpenError(fileName, error);
    const std::uint64_t limit = detail::FileSizeLimit();
    if (reported >= limit)
        files::ThrowOpenError(fileName, files::kFileTooLarge);
    const auto size = static_cast<std::size_t>(reported);
    Bytes buffer;
    buffer.reserve(size);
    AdviseHugePages(buffer.data(), size);
    buffer.resize(size);
    ReadAll(fileName, *file, buffer, limit, progress);
    return buffer;
}

} // namespace ardelka
