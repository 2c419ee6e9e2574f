#pragma once
// The calls that the file functions make of the system: the whole-file read (Files.cpp)
// and the save's policy (SafeSave.cpp) are written once over them, and each platform
// implements them (FilesPosix.cpp, FilesWin32.cpp). A test may put a file system of its
// own in their place, one that fails a chosen call (tests/support/FileFaults.h).
// Internal to document/.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Files.h"

namespace ardelka::files {

// A system error: errno on POSIX, the thread's last error on Windows; 0 is none.
using SystemError = int;

// ---------------------------------------------------------------------------
// What each platform says of its errors.

// The system's text for an error, without a final full stop or line break:
// the error box adds its own full stop.
std::string Reason(SystemError error);
// The text as the system gives it.
std::string SystemText(SystemError error);
// A call the system broke off before it did anything, to be made again (POSIX's EINTR).
bool Interrupted(SystemError error);
// A new file's name is taken: a side file tries another.
bool NameTaken(SystemError error);
// Making a side file failed because its folder takes no new file, and the file it is
// for is to be written in place instead. POSIX asks beforehand (Folder::TakesNewFiles),
// Windows is told only when it tries: access denied.
bool RefusesNewFile(SystemError error);
// The file cannot be replaced by another (it is a mount point of its own, another
// program holds it open without letting it be replaced): it can only be written over.
bool CannotReplace(SystemError error);
// The errors the portable part gives itself: a file too large to read, and no free
// name for a side file after every attempt.
extern const SystemError kFileTooLarge;
extern const SystemError kNoFreeName;

// The start of a side file's name: the target's name cut short enough to leave room for
// the rest within the longest name a folder takes, at a character boundary so that a
// backup left behind keeps a readable name.
std::u16string SideStem(std::u16string_view targetName);

// ---------------------------------------------------------------------------
// The calls.

// An open file. Every call returns 0 or the system's error.
class File {
public:
    virtual ~File() = default;
    // Reads at most size bytes; done is what it read, 0 at the end.
    virtual SystemError Read(std::uint8_t* data, std::size_t size, std::size_t& done) = 0;
    // Writes at most size bytes; done is what it wrote.
    virtual SystemError Write(const std::uint8_t* data, std::size_t size, std::size_t& done) = 0;
    // Returns once what was written is on disk; a device that keeps no cache, or a file
    // system that cannot sync, has nothing to wait for and reports nothing.
    virtual SystemError Flush() = 0;
    // Cuts or extends the file to length bytes.
    virtual SystemError SetLength(std::uint64_t length) = 0;
    // Closes it now, failed or not; once closed, it reports nothing more.
    virtual SystemError Close() = 0;
};

// What a save finds where it writes.
struct Target {
    bool exists = false;
    std::uint64_t links = 0; // the file's names
    // The file's device (or volume) and index, which a backup's name carries where the
    // file's other names, or the user's cache folder, must tell it apart.
    std::u16string identity;
    // What a new file in its place is given of it: its owner, group and mode (POSIX), its
    // attributes (Windows).
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t mode = 0;
    std::uint32_t attributes = 0;
};

// An entry of a folder's listing.
struct FolderEntry {
    std::u16string name;
    std::uint64_t size = 0;    // in bytes
    std::int64_t modified = 0; // seconds since 1970-01-01 UTC
};

// A folder as a save holds it: on POSIX an open handle through which every name in it is
// reached, so that nobody can swap a folder on the way, or put a link in its place,
// between the checks and the write; on Windows its full path. Names are its entries'.
class Folder {
public:
    virtual ~Folder() = default;
    // An entry's full path, as messages and the left-overs show it.
    virtual std::u16string Path(std::u16string_view name) const = 0;
    // False where the system tells beforehand that the folder takes no new file.
    virtual bool TakesNewFiles() = 0;
    // Makes a new file, never over one that exists: hidden from listings where the
    // system marks that apart from the name (Windows), and readable by its owner alone
    // when private (else with a new file's usual permissions).
    virtual SystemError Create(std::u16string_view name, bool hidden, bool isPrivate, std::unique_ptr<File>& file) = 0;
    // Opens an existing file to read it or to write over it; never through a link.
    virtual SystemError Open(std::u16string_view name, bool forWriting, std::unique_ptr<File>& file) = 0;
    virtual SystemError Remove(std::u16string_view name) = 0;
    // A side file, now whole, leaves its hidden name for its shown one, never over a file
    // of that name.
    virtual SystemError Unhide(std::u16string_view hidden, std::u16string_view shown) = 0;
    // Makes the folder's entries (a rename, a new name) durable, where the system does
    // not write them through by itself.
    virtual SystemError Sync() = 0;
    // What the entry is to a save; an error when it is nothing a save may write (a
    // folder, a device, a file that is read-only or that we may not write). asFolder: the
    // name was written as a folder's.
    virtual SystemError Examine(std::u16string_view name, bool asFolder, Target& target) = 0;
    // The identity of whatever the entry is; false when there is none.
    virtual bool Identify(std::u16string_view name, std::u16string& identity) = 0;
    // The regular files whose names `wanted` takes.
    virtual std::vector<FolderEntry> List(const std::function<bool(std::u16string_view)>& wanted) = 0;

    // What a new file (replacement, open and still empty) is given of the file named
    // `name` that it is to replace, where the system keeps it on the file itself, in
    // this order: the owner (a change of owner clears the set-id bits), then the mode and
    // the extended attributes, the access control list among them (which sets the mode's
    // bits its own way). An error says it cannot be given: the old file is then written
    // in place, which keeps it all.
    virtual SystemError KeepOwner(File& replacement, const Target& old) = 0;
    virtual SystemError KeepAccess(File& replacement, std::u16string_view name, const Target& old) = 0;
    // What the replacement, complete and closed, is given of the old file (or, where there
    // is none, of a new file) where the system keeps it apart from the file's content:
    // its attributes (Windows), which also show it again after it was hidden.
    virtual SystemError KeepAttributes(std::u16string_view replacement, const Target& old) = 0;
    // The replacement takes the file's place in one step.
    virtual SystemError Replace(std::u16string_view replacement, std::u16string_view name, const Target& old) = 0;
};

// Where a name leads a save: the folder it writes in and the file's name there.
struct Place {
    std::unique_ptr<Folder> folder;
    std::u16string name;
    bool asFolder = false; // the name was written as a folder's ("dir/")
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Opens a regular file to read it whole; size is the size it reports.
    virtual SystemError OpenToRead(std::u16string_view fileName, std::unique_ptr<File>& file, std::uint64_t& size) = 0;
    // Follows the name, and the links of the file or of a folder on its way, as writing
    // through it would, to the folder that holds the file (which need not exist yet).
    virtual SystemError Locate(std::u16string_view fileName, Place& place) = 0;
    // The backups' folder in the user's cache folder, for a file whose own folder takes
    // no new file: made, each missing folder readable by the user alone, when make is set.
    virtual SystemError BackupFolder(bool make, std::unique_ptr<Folder>& folder) = 0;
};

// The platform's own.
FileSystem& PlatformFileSystem();
// The one the file functions use: the platform's, or what a test put in its place.
FileSystem& CurrentFileSystem();
// Puts fs in the platform's place (nullptr: the platform's again); returns the one that
// was used before, nullptr when it was the platform's. Only tests call this.
FileSystem* UseFileSystem(FileSystem* fs);

// ---------------------------------------------------------------------------
// Messages.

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

} // namespace ardelka::files
