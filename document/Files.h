#pragma once
// Reading a whole file and writing one without ever losing what was on disk.
#include <cstdint>
#include <string>
#include <string_view>

#include "Encoding.h"
#include "Progress.h"

namespace ardelka {

// The full path of a file name, expanded against the working directory.
// "." and ".." are resolved textually; symbolic links are not followed.
std::u16string ExpandFileName(std::u16string_view fileName);

// Every file name here is the program's string for the name's bytes (FileNameFromBytes
// in Unicode.h); messages show the bytes that do not decode as U+FFFD.

// Reads all bytes of a regular file, up to its end whatever size it reports
// (the kernel's own files report 0). Throws EFOpenError ("Cannot open file "%s". %s")
// when it cannot be opened, is not a regular file or is 2 GiB or larger, and
// EReadError ("Stream read error[: reason]") when reading fails. progress, when
// given, hears (bytes read, size) after every kProgressStep bytes.
Bytes ReadWholeFile(std::u16string_view fileName, const ProgressFn& progress = {});

// Writes preamble then bytes as the file's whole new content. The old content
// stays on disk untouched unless the write succeeds as a whole. Throws
// EFCreateError ("Cannot create file "%s". %s") or EWriteError
// ("Stream write error[: reason]"). A file that has to be overwritten in place
// is put back as it was when that fails; only when even that fails, its old
// content is left in a backup beside it, and the message names the backup.
void WriteWholeFile(std::u16string_view fileName, ByteView preamble, ByteView bytes);

// True when both names reach the same file: the same full path, or the same
// existing file through other names (links included).
bool SameFile(std::u16string_view a, std::u16string_view b);

// A name as a file dialog gives it back: the dialog shows each byte of a name
// that does not decode as U+FFFD and returns it that way. Each part of the path
// that holds U+FFFD and names nothing as it stands is matched against its
// folder's entries; when exactly one entry is shown that way, that entry's own
// name takes its place. Every other name comes back unchanged.
std::u16string ResolveShownFileName(std::u16string_view fileName);

namespace detail {

// System calls of ReadWholeFile and WriteWholeFile that a test can make fail.
enum class FileCall { Read, Write, Fsync, Rename, Chown, Truncate };

// From now on, the n-th call (counting from 1) of `call` made by the file
// functions, and the count - 1 calls of it after that, fail with `error` instead
// of running; a read or write given error 0 moves no bytes and reports no error.
// Replaces any earlier fault and restarts the counts. Only tests call this;
// without it nothing is ever faked.
void InjectFileFault(FileCall call, int n, int error, int count = 1);
// One more fault beside those injected, counted on its own.
void AddFileFault(FileCall call, int n, int error, int count = 1);
// Removes the faults; reports whether every one of them was hit.
bool ClearFileFault();

// The size from which files are refused: 2 GiB, or what a test sets (0 sets 2 GiB again).
void SetFileSizeLimit(std::uint64_t bytes);
std::uint64_t FileSizeLimit();

} // namespace detail

} // namespace ardelka
