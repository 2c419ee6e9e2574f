#pragma once
// Reading a whole file and writing one without ever losing what was on disk.
#include <string>
#include <string_view>

#include "Encoding.h"

namespace ardelka {

// The full path of a file name, expanded against the working directory.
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

} // namespace ardelka
