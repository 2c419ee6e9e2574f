#pragma once
// Reading a whole file and writing one without ever losing what was on disk.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// content is left in a backup beside it, and the message names the backup. A file
// that is written in place (more hard links, attributes or an owner a new file could
// not be given, a folder that takes no new file) keeps every name and attribute; its
// backup goes to the user's cache folder (made when missing) when its own folder takes
// no new file.
// Symbolic links, of the file or of a folder on its way, are followed as the kernel
// follows them: in a sticky folder that anyone may write to, only the links of the
// caller or of the folder's owner. The name is walked once and the file written
// through the folder it was found in, so no name on the way can be turned meanwhile.
// progress, when given, hears (bytes written, size of bytes) in steps of kProgressStep.
void WriteWholeFile(std::u16string_view fileName, ByteView preamble, ByteView bytes, const ProgressFn& progress = {});

// What an interrupted save may have left of a file: a backup of its old content beside
// it (or, for a file whose folder takes no new file, in the user's cache folder), or
// the hidden temporary file of a new content, found by the names a save gives them.
enum class LeftoverKind {
    Backup,           // the old content, whole: a backup takes its name only once it is on disk
    UnfinishedBackup, // the old content, perhaps cut short: the save ended while the backup was written
    NewContent,       // the new content, perhaps cut short
};
struct SaveLeftover {
    std::u16string fileName;   // its full path
    std::uint64_t size = 0;    // in bytes
    std::int64_t modified = 0; // seconds since 1970-01-01 UTC
    LeftoverKind kind = LeftoverKind::Backup;
};
// The left-overs of saves of fileName (links followed as a save follows them), oldest
// first, the backups saved under the file's other names among them; empty when there
// are none or the folder cannot be read.
std::vector<SaveLeftover> FindSaveLeftovers(std::u16string_view fileName);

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

// The size from which files are refused: 2 GiB, or what a test sets (0 sets 2 GiB again).
void SetFileSizeLimit(std::uint64_t bytes);
std::uint64_t FileSizeLimit();

} // namespace detail

} // namespace ardelka
