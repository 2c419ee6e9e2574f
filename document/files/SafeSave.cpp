#include "Files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Errors.h"
#include "FilesSystem.h"

// How a file is saved without ever losing what was on disk, on every platform: the new
// content goes to a side file that replaces the old one in one step; a file that must
// stay the same file is overwritten in place, its old content first kept whole in a
// backup and put back when the write fails. The calls it makes of the system are in
// FilesSystem.h.

namespace ardelka {

namespace {

using files::File;
using files::Folder;
using files::Place;
using files::SystemError;
using files::Target;
using files::ThrowCreateError;
using files::ThrowWriteError;

// One write call moves at most this much; the kernel caps a call just below 2 GiB anyway,
// and a Win32 call's count is a DWORD.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;
// A file copied into its backup and back goes through a buffer of this size.
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

// ---------------------------------------------------------------------------
// Side files: the temporary file of a new content, the backup of an old one.

// A side file is named after its target: the target's name cut short (SideStem; for a
// backup that the file's other names or the cache folder must find, then a dot and the
// file's identity), a dot, a random tag of this many letters and digits, and a suffix. A
// name that starts with a dot is a file not complete when it was made: the temporary
// file of a new content, and a backup until it is whole on disk, when it takes its name
// without the dot.
constexpr int kSideTagLength = 8;
// Random tags tried before a side file is given up as impossible to create.
constexpr int kSideNameAttempts = 100;
constexpr char kSideTagDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::u16string_view kTemporarySuffix = u".tmp";
constexpr std::u16string_view kBackupSuffix = u".bak";

// The part of a side file's name before its tag, when name is one: the dot when hidden,
// the part, a dot, a tag, the suffix.
std::optional<std::u16string_view> SidePrefix(std::u16string_view name, std::u16string_view suffix, bool hidden)
{
    if (hidden) {
        if (name.empty() || name.front() != u'.')
            return std::nullopt;
        name.remove_prefix(1);
    }
    if (name.size() < 2 + kSideTagLength + suffix.size() || !name.ends_with(suffix))
        return std::nullopt;
    name.remove_suffix(suffix.size());
    const auto tag = name.substr(name.size() - kSideTagLength);
    for (const char16_t c : tag)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')))
            return std::nullopt;
    name.remove_suffix(kSideTagLength);
    if (name.back() != u'.')
        return std::nullopt;
    name.remove_suffix(1);
    return name;
}

// What a folder's entry is of a file's left-overs, if it is one: stem is the start of the
// names of the file's own side files (empty in the cache folder, where only the identity
// counts), identity the file's (empty when it has none).
std::optional<LeftoverKind> LeftoverKindOf(std::u16string_view name, std::u16string_view stem,
                                           std::u16string_view identity)
{
    const auto ours = [&](std::u16string_view prefix) {
        if (!stem.empty() && prefix == stem)
            return true;
        return !identity.empty() && prefix.size() > identity.size() + 1 && prefix.ends_with(identity) &&
            prefix[prefix.size() - identity.size() - 1] == u'.';
    };
    if (const auto prefix = SidePrefix(name, kTemporarySuffix, true); prefix && !stem.empty() && *prefix == stem)
        return LeftoverKind::NewContent;
    if (const auto prefix = SidePrefix(name, kBackupSuffix, true); prefix && ours(*prefix))
        return LeftoverKind::UnfinishedBackup;
    if (const auto prefix = SidePrefix(name, kBackupSuffix, false); prefix && ours(*prefix))
        return LeftoverKind::Backup;
    return std::nullopt;
}

// A new file in a folder with a name nobody else uses, removed again unless it is kept:
// a failed save leaves no trace of it.
class SideFile {
public:
    SideFile() = default;
    ~SideFile()
    {
        if (file_)
            file_->Close();
        if (folder_ != nullptr && !kept_)
            folder_->Remove(name_);
    }
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;

    // Makes the file: the stem, a dot, a random tag and the suffix, after a dot when it is
    // hidden. Returns the error, 0 when made.
    SystemError Create(Folder& folder, std::u16string_view stem, std::u16string_view suffix, bool hidden,
                       bool isPrivate)
    {
        std::random_device random;
        for (int attempt = 0; attempt < kSideNameAttempts; ++attempt) {
            std::u16string name = hidden ? u"." : u"";
            name += stem;
            name += u'.';
            for (int i = 0; i < kSideTagLength; ++i)
                name += static_cast<char16_t>(kSideTagDigits[random() % (sizeof kSideTagDigits - 1)]);
            name += suffix;
            const SystemError error = folder.Create(name, hidden, isPrivate, file_);
            if (error == 0) {
                folder_ = &folder;
                name_ = std::move(name);
                return 0;
            }
            if (!files::NameTaken(error))
                return error;
        }
        return files::kNoFreeName;
    }

    File& file() const noexcept { return *file_; }
    Folder& folder() const noexcept { return *folder_; }
    const std::u16string& name() const noexcept { return name_; }
    std::u16string Path() const { return folder_->Path(name_); }

    void Close()
    {
        if (const SystemError error = file_->Close())
            ThrowWriteError(error);
    }
    // A hidden file, now complete and closed, takes its name without the dot.
    void Unhide()
    {
        std::u16string shown = name_.substr(1);
        if (const SystemError error = folder_->Unhide(name_, shown))
            ThrowWriteError(error);
        name_ = std::move(shown);
    }
    // From now on the file stays, whatever happens.
    void Keep() noexcept { kept_ = true; }

private:
    Folder* folder_ = nullptr; // set once the file is made
    std::u16string name_;
    std::unique_ptr<File> file_;
    bool kept_ = false;
};

// ---------------------------------------------------------------------------
// Moving bytes, every failure reported as a failure of the save.

void WriteAll(File& file, ByteView data)
{
    const std::uint8_t* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        std::size_t n = 0;
        if (const SystemError error = file.Write(p, std::min(left, kMaxChunk), n)) {
            if (files::Interrupted(error))
                continue;
            ThrowWriteError(error);
        }
        if (n == 0)
            ThrowWriteError(0);
        p += n;
        left -= n;
    }
}

void Sync(File& file)
{
    while (const SystemError error = file.Flush()) {
        if (!files::Interrupted(error))
            ThrowWriteError(error);
    }
}

void SetLength(File& file, std::uint64_t length)
{
    while (const SystemError error = file.SetLength(length)) {
        if (!files::Interrupted(error))
            ThrowWriteError(error);
    }
}

// Copies what `from` holds from where it stands to `to`. A failing read is a failure of
// the save, reported as a write error. Returns the bytes copied.
std::uint64_t CopyRest(File& from, File& to)
{
    std::vector<std::uint8_t> buffer(kCopyChunk);
    std::uint64_t total = 0;
    for (;;) {
        std::size_t n = 0;
        if (const SystemError error = from.Read(buffer.data(), buffer.size(), n)) {
            if (files::Interrupted(error))
                continue;
            ThrowWriteError(error);
        }
        if (n == 0)
            return total;
        WriteAll(to, ByteView(buffer.data(), n));
        total += n;
    }
}

// The new content: preamble, then bytes, told in steps when progress is given.
void WriteContent(File& file, ByteView preamble, ByteView bytes, const ProgressFn& progress)
{
    WriteAll(file, preamble);
    if (!progress) {
        WriteAll(file, bytes);
        return;
    }
    const std::uint64_t total = bytes.size();
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t step = std::min<std::size_t>(bytes.size() - done, kProgressStep);
        WriteAll(file, bytes.subspan(done, step));
        done += step;
        progress(done, total);
    }
}

// ---------------------------------------------------------------------------
// The two ways of a save.

// Puts the backup's content back over the file, which already has room for it.
// True when the file holds its old content again, on disk.
bool RestoreFromBackup(Folder& folder, std::u16string_view name, const SideFile& backup) noexcept
{
    try {
        std::unique_ptr<File> in;
        std::unique_ptr<File> out;
        if (backup.folder().Open(backup.name(), false, in) != 0 || folder.Open(name, true, out) != 0)
            return false;
        SetLength(*out, CopyRest(*in, *out));
        Sync(*out);
        return out->Close() == 0;
    } catch (...) {
        // Whatever went wrong, the file cannot be trusted: the caller keeps the backup.
        return false;
    }
}

// Used where the file must stay the same file (more hard links, an owner or access a new
// file could not be given, a folder that takes no new file, a file that cannot be
// replaced): overwrite it in place, but only after its old content is safe in a backup
// beside it, or in the user's cache folder when its own folder takes no new file. The
// backup is hidden until it is whole on disk, so that a save cut short never leaves a
// part of it under a backup's name. When the overwrite fails, the backup is copied back
// and the file is as it was; only when that fails too does the backup stay, named in the
// message, as the one copy of the old content.
void OverwriteInPlace(std::u16string_view fileName, const Place& place, const Target& target, ByteView preamble,
                      ByteView bytes, const ProgressFn& progress)
{
    Folder& folder = *place.folder;
    const std::u16string stem = files::SideStem(place.name);
    // Files of one name from many folders meet in the cache, and a file's other names
    // must find its backup too: there the backup names the file by its identity.
    const std::u16string identified = stem + u'.' + target.identity;
    std::unique_ptr<Folder> cache;
    SideFile backup;
    const bool beside = folder.TakesNewFiles();
    SystemError error =
        beside ? backup.Create(folder, target.links > 1 ? identified : stem, kBackupSuffix, true, true) : 0;
    if (!beside || files::RefusesNewFile(error)) {
        if (const SystemError refusal = files::CurrentFileSystem().BackupFolder(true, cache))
            ThrowCreateError(fileName, refusal);
        error = backup.Create(*cache, identified, kBackupSuffix, true, true);
    }
    if (error != 0)
        ThrowCreateError(fileName, error);
    {
        std::unique_ptr<File> source;
        if (const SystemError openError = folder.Open(place.name, false, source))
            ThrowCreateError(fileName, openError);
        CopyRest(*source, backup.file());
    }
    Sync(backup.file());
    backup.Close();
    backup.Unhide();
    if (const SystemError syncError = backup.folder().Sync())
        ThrowWriteError(syncError);

    // Not truncated first: the new bytes go over the old ones and the length is set at
    // the end, so the file is never cut short before its new content is there.
    std::unique_ptr<File> out;
    if (const SystemError openError = folder.Open(place.name, true, out))
        ThrowCreateError(fileName, openError);
    try {
        WriteContent(*out, preamble, bytes, progress);
        SetLength(*out, std::uint64_t{preamble.size()} + bytes.size());
        Sync(*out);
        if (const SystemError closeError = out->Close())
            ThrowWriteError(closeError);
    } catch (const EWriteError& failure) {
        out->Close();
        if (RestoreFromBackup(folder, place.name, backup))
            throw; // the file is as it was; the backup goes
        backup.Keep();
        files::ThrowWriteErrorKeepingBackup(failure.what(), backup.Path());
    }
}

// The new content goes to a hidden file of its own beside the target, which then
// replaces the target in one step, so a failure at any point leaves the old file as it
// was. The new file is given what the old one carries beyond its content. Returns false,
// having changed nothing, where the existing file must be overwritten in place instead.
bool ReplaceWithNewFile(std::u16string_view fileName, const Place& place, const Target& target, ByteView preamble,
                        ByteView bytes, const ProgressFn& progress)
{
    Folder& folder = *place.folder;
    // A file we may write in a folder we may not: only its content can change.
    if (target.exists && !folder.TakesNewFiles())
        return false;
    SideFile temp;
    if (const SystemError error =
            temp.Create(folder, files::SideStem(place.name), kTemporarySuffix, true, target.exists)) {
        if (target.exists && files::RefusesNewFile(error))
            return false;
        ThrowCreateError(fileName, error);
    }
    if (target.exists &&
        (folder.KeepOwner(temp.file(), target) != 0 || folder.KeepAccess(temp.file(), place.name, target) != 0))
        return false;
    WriteContent(temp.file(), preamble, bytes, progress);
    Sync(temp.file());
    temp.Close();
    if (const SystemError error = folder.KeepAttributes(temp.name(), target))
        ThrowWriteError(error);
    if (const SystemError error = folder.Replace(temp.name(), place.name, target)) {
        if (target.exists && files::CannotReplace(error))
            return false;
        ThrowWriteError(error);
    }
    temp.Keep();
    // The file is complete on disk and in place; a folder that cannot be synced only
    // leaves the rename's durability to the file system, so it is no failure.
    folder.Sync();
    return true;
}

// Adds the files of the folder that are left-overs of a file to found: stem and
// identity as for LeftoverKindOf.
void CollectLeftovers(Folder& folder, std::u16string_view stem, std::u16string_view identity,
                      std::vector<SaveLeftover>& found)
{
    const auto entries =
        folder.List([&](std::u16string_view name) { return LeftoverKindOf(name, stem, identity).has_value(); });
    for (const files::FolderEntry& entry : entries)
        found.push_back(
            {folder.Path(entry.name), entry.size, entry.modified, *LeftoverKindOf(entry.name, stem, identity)});
}

} // namespace

void WriteWholeFile(std::u16string_view fileName, ByteView preamble, ByteView bytes, const ProgressFn& progress)
{
    Place place;
    if (const SystemError error = files::CurrentFileSystem().Locate(fileName, place))
        ThrowCreateError(fileName, error);
    Target target;
    if (const SystemError error = place.folder->Examine(place.name, place.asFolder, target))
        ThrowCreateError(fileName, error);
    // Replacing the file would cut it off from its other names.
    if (target.exists && target.links > 1) {
        OverwriteInPlace(fileName, place, target, preamble, bytes, progress);
        return;
    }
    if (!ReplaceWithNewFile(fileName, place, target, preamble, bytes, progress))
        OverwriteInPlace(fileName, place, target, preamble, bytes, progress);
}

std::vector<SaveLeftover> FindSaveLeftovers(std::u16string_view fileName)
{
    files::FileSystem& fs = files::CurrentFileSystem();
    Place place;
    // A name a save would not write through: no save of it left anything.
    if (fileName.empty() || fs.Locate(fileName, place) != 0)
        return {};
    std::u16string identity;
    const bool exists = place.folder->Identify(place.name, identity);
    std::vector<SaveLeftover> found;
    CollectLeftovers(*place.folder, files::SideStem(place.name), identity, found);
    if (std::unique_ptr<Folder> cache; exists && fs.BackupFolder(false, cache) == 0)
        CollectLeftovers(*cache, {}, identity, found);
    std::sort(found.begin(), found.end(), [](const SaveLeftover& a, const SaveLeftover& b) {
        return a.modified != b.modified ? a.modified < b.modified : a.fileName < b.fileName;
    });
    return found;
}

} // namespace ardelka
