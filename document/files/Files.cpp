#include "Files.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Errors.h"
#include "FilesSystem.h"
#include "Unicode.h"

// The part of the file functions that every platform shares: the injected faults and
// the messages. Reading and writing are in FilesPosix.cpp and FilesWin32.cpp.

namespace ardelka {

// ---------------------------------------------------------------------------
// Fault injection for the tests of the write.

namespace detail {
namespace {

struct FileFault {
    FileCall call = FileCall::Write;
    int n = 0;
    int error = 0;
    int count = 1; // calls that fail from the n-th on
    int seen = 0;
    bool hit = false;
};

std::vector<FileFault> faults;
std::function<void(FileCall)> hook;

// Files of this size or more are refused.
std::uint64_t sizeLimit = std::uint64_t{1} << 31;

bool TakeFault(FileCall call, int& injectedErrno)
{
    if (hook)
        hook(call);
    bool taken = false;
    for (FileFault& fault : faults) {
        if (fault.call != call)
            continue;
        ++fault.seen;
        if (!taken && fault.seen >= fault.n && fault.seen - fault.n < fault.count) {
            fault.hit = true;
            taken = true;
            injectedErrno = fault.error;
        }
    }
    return taken;
}

} // namespace

void InjectFileFault(FileCall call, int n, int error, int count)
{
    faults.assign(1, FileFault{call, n, error, count, 0, false});
}

void AddFileFault(FileCall call, int n, int error, int count)
{
    faults.push_back(FileFault{call, n, error, count, 0, false});
}

bool ClearFileFault()
{
    bool hit = !faults.empty();
    for (const FileFault& fault : faults)
        hit = hit && fault.hit;
    faults.clear();
    return hit;
}

void SetFileCallHook(std::function<void(FileCall)> callHook) { hook = std::move(callHook); }

void SetFileSizeLimit(std::uint64_t bytes) { sizeLimit = bytes != 0 ? bytes : std::uint64_t{1} << 31; }

std::uint64_t FileSizeLimit() { return sizeLimit; }

} // namespace detail

namespace files {

bool Faulted(detail::FileCall call, int& injectedErrno) { return detail::TakeFault(call, injectedErrno); }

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

} // namespace ardelka
