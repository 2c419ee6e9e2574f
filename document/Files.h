#pragma once
// Reading a whole file and writing one without ever losing what was on disk.
#include <string>
#include <string_view>

#include "Encoding.h"

namespace ardelka {

// The full path of a file name, expanded against the working directory.
// "." and ".." are resolved textually; symbolic links are not followed.
std::u16string ExpandFileName(std::u16string_view fileName);

// Reads all bytes of a regular file. Throws EFOpenError ("Cannot open file "%s". %s")
// when it cannot be opened, is not a regular file or is 2 GiB or larger, and
// EReadError ("Stream read error[: reason]") when reading fails.
Bytes ReadWholeFile(std::u16string_view fileName);

// Writes preamble then bytes as the file's whole new content. The old content
// stays on disk untouched unless the write succeeds as a whole. Throws
// EFCreateError ("Cannot create file "%s". %s") or EWriteError
// ("Stream write error[: reason]").
void WriteWholeFile(std::u16string_view fileName, ByteView preamble, ByteView bytes);

namespace detail {

// System calls of ReadWholeFile and WriteWholeFile that a test can make fail.
enum class FileCall { Read, Write, Fsync, Rename, Chown };

// From now on, the n-th call (counting from 1) of `call` made by the file
// functions fails with `error` instead of running; a read or write given error 0
// moves no bytes and reports no error. Replaces any earlier fault and restarts
// the counts. Only tests call this; without it nothing is ever faked.
void InjectFileFault(FileCall call, int n, int error);
// Removes the fault; reports whether it was hit since it was injected.
bool ClearFileFault();

} // namespace detail

} // namespace ardelka
