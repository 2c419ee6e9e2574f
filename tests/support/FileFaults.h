#pragma once
// A file system for the tests of reading and saving: the system's own, but for the calls
// a test makes fail, and for folders it makes refuse new files. While one lives, the file
// functions (ReadWholeFile, WriteWholeFile, FindSaveLeftovers, and all that goes through
// them) use it.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "FilesSystem.h"
#include "SystemFiles.h"

namespace ardelka::fixtures {

// The calls of the file system that can fail on their own (FilesSystem.h).
enum class FileCall {
    Read, // of an open file
    Write,
    Flush,
    SetLength,
    SyncFolder, // a folder's entries made durable
    Rename,     // a whole side file's shown name, a replacement put in the file's place
    KeepOwner,  // what a replacement is given of the old file
    KeepAccess,
    KeepAttributes,
};

class FileFaults final : public files::FileSystem {
public:
    // Stands in for the file system in use, over it.
    FileFaults() : inner_(files::CurrentFileSystem()), previous_(files::UseFileSystem(this)) {}
    ~FileFaults() override { files::UseFileSystem(previous_); }
    FileFaults(const FileFaults&) = delete;
    FileFaults& operator=(const FileFaults&) = delete;

    // From now on, the n-th call (counting from 1) of `call`, and the count - 1 calls of
    // it after that, fail with `error` (an errno value, which the system gets in its own
    // terms) instead of running; error 0: the call does nothing and reports no error (a
    // read or write moves no bytes). Replaces any earlier fault and restarts the counts.
    void Inject(FileCall call, int n, int error, int count = 1)
    {
        const std::lock_guard lock(mutex_);
        faults_.assign(1, Fault{call, n, error, count});
    }
    // One more fault beside those injected, counted on its own.
    void Add(FileCall call, int n, int error, int count = 1)
    {
        const std::lock_guard lock(mutex_);
        faults_.push_back(Fault{call, n, error, count});
    }
    // Removes the faults; reports whether every one of them was hit.
    bool Clear()
    {
        const std::lock_guard lock(mutex_);
        bool hit = !faults_.empty();
        for (const Fault& fault : faults_)
            hit = hit && fault.hit;
        faults_.clear();
        return hit;
    }
    // Called with each of those calls just before it runs (or fails as injected), on the
    // thread that makes it; an empty function removes it. Lets a test stop a save at a
    // chosen step.
    void SetHook(std::function<void(FileCall)> hook)
    {
        const std::lock_guard lock(mutex_);
        hook_ = hook ? std::make_shared<std::function<void(FileCall)>>(std::move(hook)) : nullptr;
    }
    // The folders that saved files stand in take no new file from now on (as a folder the
    // user may not write in, holding a file the user may), each in its system's way:
    // POSIX tells beforehand, Windows when a file is made. The user's cache folder still
    // takes them.
    void RefuseNewFilesBeside(bool refuse) { refuseBeside_ = refuse; }

    // True when an injected fault takes this call; error is then the system's error.
    bool Take(FileCall call, files::SystemError& error)
    {
        // Called outside the lock, which a hook that waits for the test's thread would hold;
        // the very function, whose state (such as "once") lasts from call to call.
        std::shared_ptr<std::function<void(FileCall)>> hook;
        {
            const std::lock_guard lock(mutex_);
            hook = hook_;
        }
        if (hook)
            (*hook)(call);
        const std::lock_guard lock(mutex_);
        bool taken = false;
        for (Fault& fault : faults_) {
            if (fault.call != call)
                continue;
            ++fault.seen;
            if (!taken && fault.seen >= fault.n && fault.seen - fault.n < fault.count) {
                fault.hit = true;
                taken = true;
                error = NativeError(fault.error);
            }
        }
        return taken;
    }

    files::SystemError OpenToRead(std::u16string_view fileName, std::unique_ptr<files::File>& file,
                                  std::uint64_t& size) override
    {
        return Wrapped(inner_.OpenToRead(fileName, file, size), file);
    }
    files::SystemError Locate(std::u16string_view fileName, files::Place& place) override
    {
        const files::SystemError error = inner_.Locate(fileName, place);
        if (place.folder)
            place.folder = std::make_unique<Folder>(*this, std::move(place.folder), refuseBeside_);
        return error;
    }
    files::SystemError BackupFolder(bool make, std::unique_ptr<files::Folder>& folder) override
    {
        const files::SystemError error = inner_.BackupFolder(make, folder);
        if (folder)
            folder = std::make_unique<Folder>(*this, std::move(folder), false);
        return error;
    }

private:
    struct Fault {
        FileCall call = FileCall::Write;
        int n = 0;
        int error = 0;
        int count = 1; // calls that fail from the n-th on
        int seen = 0;
        bool hit = false;
    };

    class File final : public files::File {
    public:
        File(FileFaults& faults, std::unique_ptr<files::File> inner) : faults_(faults), inner_(std::move(inner)) {}
        files::File& inner() { return *inner_; }

        files::SystemError Read(std::uint8_t* data, std::size_t size, std::size_t& done) override
        {
            done = 0;
            files::SystemError error = 0;
            return faults_.Take(FileCall::Read, error) ? error : inner_->Read(data, size, done);
        }
        files::SystemError Write(const std::uint8_t* data, std::size_t size, std::size_t& done) override
        {
            done = 0;
            files::SystemError error = 0;
            return faults_.Take(FileCall::Write, error) ? error : inner_->Write(data, size, done);
        }
        files::SystemError Flush() override
        {
            files::SystemError error = 0;
            return faults_.Take(FileCall::Flush, error) ? error : inner_->Flush();
        }
        files::SystemError SetLength(std::uint64_t length) override
        {
            files::SystemError error = 0;
            return faults_.Take(FileCall::SetLength, error) ? error : inner_->SetLength(length);
        }
        files::SystemError Close() override { return inner_->Close(); }

    private:
        FileFaults& faults_;
        std::unique_ptr<files::File> inner_;
    };

    class Folder final : public files::Folder {
    public:
        Folder(FileFaults& faults, std::unique_ptr<files::Folder> inner, bool refusesNewFiles)
            : faults_(faults), inner_(std::move(inner)), refusesNewFiles_(refusesNewFiles)
        {}

        std::u16string Path(std::u16string_view name) const override { return inner_->Path(name); }
        // A system that tells only when a file is made says yes here.
        bool TakesNewFiles() override
        {
            return refusesNewFiles_ ? files::RefusesNewFile(Refusal()) : inner_->TakesNewFiles();
        }
        files::SystemError Create(std::u16string_view name, bool hidden, bool isPrivate,
                                  std::unique_ptr<files::File>& file) override
        {
            if (refusesNewFiles_)
                return Refusal();
            return faults_.Wrapped(inner_->Create(name, hidden, isPrivate, file), file);
        }
        files::SystemError Open(std::u16string_view name, bool forWriting, std::unique_ptr<files::File>& file) override
        {
            return faults_.Wrapped(inner_->Open(name, forWriting, file), file);
        }
        files::SystemError Remove(std::u16string_view name) override { return inner_->Remove(name); }
        files::SystemError Unhide(std::u16string_view hidden, std::u16string_view shown) override
        {
            files::SystemError error = 0;
            return faults_.Take(FileCall::Rename, error) ? error : inner_->Unhide(hidden, shown);
        }
        files::SystemError Sync() override
        {
            files::SystemError error = 0;
            return faults_.Take(FileCall::SyncFolder, error) ? error : inner_->Sync();
        }
        files::SystemError Examine(std::u16string_view name, bool asFolder, files::Target& target) override
        {
            return inner_->Examine(name, asFolder, target);
        }
        bool Identify(std::u16string_view name, std::u16string& identity) override
        {
            return inner_->Identify(name, identity);
        }
        std::vector<files::FolderEntry> List(const std::function<bool(std::u16string_view)>& wanted) override
        {
            return inner_->List(wanted);
        }
        files::SystemError KeepOwner(files::File& replacement, const files::Target& old) override
        {
            files::SystemError error = 0;
            return faults_.Take(FileCall::KeepOwner, error) ? error : inner_->KeepOwner(Inner(replacement), old);
        }
        files::SystemError KeepAccess(files::File& replacement, std::u16string_view name,
                                      const files::Target& old) override
        {
            files::SystemError error = 0;
            return faults_.Take(FileCall::KeepAccess, error) ? error
                                                             : inner_->KeepAccess(Inner(replacement), name, old);
        }
        files::SystemError KeepAttributes(std::u16string_view replacement, const files::Target& old) override
        {
            files::SystemError error = 0;
            return faults_.Take(FileCall::KeepAttributes, error) ? error : inner_->KeepAttributes(replacement, old);
        }
        files::SystemError Replace(std::u16string_view replacement, std::u16string_view name,
                                   const files::Target& old) override
        {
            files::SystemError error = 0;
            return faults_.Take(FileCall::Rename, error) ? error : inner_->Replace(replacement, name, old);
        }

    private:
        // What the system says of a folder the user may not write in.
        static files::SystemError Refusal() { return NativeError(EACCES); }
        // The files handed to a folder are the ones this file system made.
        static files::File& Inner(files::File& file) { return static_cast<File&>(file).inner(); }

        FileFaults& faults_;
        std::unique_ptr<files::Folder> inner_;
        bool refusesNewFiles_;
    };

    // The file a call of the inner file system opened, failing as injected.
    files::SystemError Wrapped(files::SystemError error, std::unique_ptr<files::File>& file)
    {
        if (error == 0)
            file = std::make_unique<File>(*this, std::move(file));
        return error;
    }

    files::FileSystem& inner_;
    files::FileSystem* previous_;
    std::mutex mutex_;
    std::vector<Fault> faults_;
    std::shared_ptr<std::function<void(FileCall)>> hook_;
    bool refuseBeside_ = false;
};

} // namespace ardelka::fixtures
