// The save's policy, on every platform (natively, and under Wine for Windows): each
// call it makes of the file system fails in turn, for each kind of file it treats its
// own way, and what is left on disk is the old file or the new one, whole, and nothing
// beside it.
#include "Files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ByteLists.h"
#include "Errors.h"
#include "FileFaults.h"
#include "SystemFiles.h"
#include "Unicode.h"

namespace ardelka {
namespace {

namespace fs = std::filesystem;
using fixtures::B;
using fixtures::FileCall;

// What a save leaves when one call fails.
enum class Left {
    Old,      // the failure is reported; the file is as it was
    Replaced, // nothing is reported: the new content is in a new file in the old one's place
    InPlace,  // nothing is reported: the new content is in the same file
};

struct Step {
    FileCall call;
    int n; // the n-th call of its kind
    Left left;
};

// A file replaced by a new one: what it carries goes to the new file, which is written,
// flushed, shown and put in its place.
const std::vector<Step> kReplacing = {
    {FileCall::KeepOwner, 1, Left::InPlace},   // a new file cannot have its owner
    {FileCall::KeepAccess, 1, Left::InPlace},  // nor its access
    {FileCall::Write, 1, Left::Old},           // the mark
    {FileCall::Write, 2, Left::Old},           // the text
    {FileCall::Flush, 1, Left::Old},           // the new file's sync
    {FileCall::KeepAttributes, 1, Left::Old},  // its attributes
    {FileCall::Rename, 1, Left::Old},          // in the old one's place
    {FileCall::SyncFolder, 1, Left::Replaced}, // the folder's sync: the file is already in place
};

// A file written in place: its old content is first copied into a backup, which takes its
// name once it is whole; a failure of the new content puts the old one back from it.
const std::vector<Step> kInPlace = {
    {FileCall::Read, 1, Left::Old},       // the old content, read
    {FileCall::Write, 1, Left::Old},      // into the backup
    {FileCall::Read, 2, Left::Old},       // to its end
    {FileCall::Flush, 1, Left::Old},      // the backup's sync
    {FileCall::Rename, 1, Left::Old},     // the backup's shown name
    {FileCall::SyncFolder, 1, Left::Old}, // made durable
    {FileCall::Write, 2, Left::Old},      // the mark over the old content, put back
    {FileCall::Write, 3, Left::Old},      // the text, put back
    {FileCall::SetLength, 1, Left::Old},  // the new length, put back
    {FileCall::Flush, 2, Left::Old},      // the file's sync, put back
};

enum class Kind {
    Ordinary,
    HardLinked,     // a second name, which a new file would not have
    AccessList,     // an access control list, which the new file is given
    ReadOnlyFolder, // a folder that takes no new file, holding a file we may write
};

struct KindCase {
    const char* label;
    Kind kind;
    const std::vector<Step>* steps;
    const char* backupIn; // the folder that holds the backup while the file is written over
};

const KindCase kKinds[] = {
    {"an ordinary file", Kind::Ordinary, &kReplacing, nullptr},
    {"a file with a second name", Kind::HardLinked, &kInPlace, "folder"},
    {"a file with an access control list", Kind::AccessList, &kReplacing, nullptr},
    {"a file in a folder that takes no new file", Kind::ReadOnlyFolder, &kInPlace, "cache"},
};

std::string Label(FileCall call)
{
    switch (call) {
    case FileCall::Read: return "read";
    case FileCall::Write: return "write";
    case FileCall::Flush: return "flush";
    case FileCall::SetLength: return "set length";
    case FileCall::SyncFolder: return "sync folder";
    case FileCall::Rename: return "rename";
    case FileCall::KeepOwner: return "keep owner";
    case FileCall::KeepAccess: return "keep access";
    case FileCall::KeepAttributes: return "keep attributes";
    }
    return "?";
}

// A failing test names the kind it was about.
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.label; }

class SafeSaveTest : public ::testing::TestWithParam<KindCase> {
protected:
    void SetUp() override
    {
        dir_ = fixtures::MakeTempFolder("ardelka-safe-save-");
        fs::create_directory(Here("folder"));
        fs::create_directory(Here("cache"));
        fixtures::SetEnvironment(fixtures::kCacheFolderVariable, Path("cache"));
    }
    void TearDown() override
    {
        fixtures::SetEnvironment(fixtures::kCacheFolderVariable, {});
        std::error_code ignored;
        fs::remove_all(Here(""), ignored);
    }

    std::string Path(const std::string& name) const { return dir_ + fixtures::kSeparator + fixtures::Native(name); }
    fs::path Here(const std::string& name) const { return FileSystemPath(FromUtf8(Path(name))); }

    void Put(const std::string& name, const std::string& content) const
    {
        std::ofstream out(Here(name), std::ios::binary | std::ios::trunc);
        out << content;
        ASSERT_TRUE(out.good()) << name;
    }
    std::string Get(const std::string& name) const
    {
        std::ifstream in(Here(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every file below the folder, by its path there.
    std::vector<std::string> Files(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(Here(folder)))
            if (!entry.is_directory())
                names.push_back(fixtures::Utf8Path(fs::relative(entry.path(), Here(folder))));
        std::sort(names.begin(), names.end());
        return names;
    }

    // A fresh file of the kind; false when this system cannot make one.
    bool Make(Kind kind)
    {
        fs::remove_all(Here("folder"));
        fs::remove_all(Here("cache"));
        fs::create_directory(Here("folder"));
        fs::create_directory(Here("cache"));
        Put("folder/f.txt", kOld);
        faults_.RefuseNewFilesBeside(kind == Kind::ReadOnlyFolder);
        if (kind == Kind::HardLinked)
            fs::create_hard_link(Here("folder/f.txt"), Here("folder/g.txt"));
        return kind != Kind::AccessList || fixtures::GiveAccessList(Path("folder/f.txt"));
    }

    // What the save says, "" when it succeeds.
    std::string Save()
    {
        try {
            WriteWholeFile(FromUtf8(Path("folder/f.txt")), B("\xEF\xBB\xBF"), B(kNew));
        } catch (const EStreamError& e) {
            return e.what();
        }
        return {};
    }

    static constexpr char kOld[] = "old content";
    static constexpr char kNew[] = "new";
    std::string dir_;
    fixtures::FileFaults faults_;
};

TEST_P(SafeSaveTest, EachFailingCallLeavesTheOldFileOrTheNewOneAndNothingBesideIt)
{
    const KindCase& c = GetParam();
    if (!Make(c.kind))
        GTEST_SKIP() << "this system keeps no access control list of a file's own";

    const std::vector<std::string> names =
        c.kind == Kind::HardLinked ? std::vector<std::string>{"f.txt", "g.txt"} : std::vector<std::string>{"f.txt"};

    // The table names every call the save makes, in their order; the backup, whole once
    // the new length is set, is where it belongs.
    std::vector<FileCall> made;
    std::vector<std::string> besides;
    std::vector<std::string> cached;
    faults_.SetHook([&](FileCall call) {
        made.push_back(call);
        if (call == FileCall::SetLength) {
            besides = Files("folder");
            cached = Files("cache");
        }
    });
    ASSERT_EQ(Save(), "");
    faults_.SetHook({});
    std::vector<FileCall> listed;
    for (const Step& step : *c.steps)
        listed.push_back(step.call);
    EXPECT_EQ(made, listed);
    if (c.backupIn != nullptr) {
        const std::vector<std::string>& backups = std::string(c.backupIn) == "cache" ? cached : besides;
        EXPECT_EQ(besides.size() + cached.size(), names.size() + 1);
        EXPECT_TRUE(std::any_of(
            backups.begin(), backups.end(),
            [](const std::string& name) { return name.find("f.txt.") != std::string::npos && name.ends_with(".bak"); }))
            << "the backup in " << c.backupIn;
    }
    for (const Step& step : *c.steps) {
        SCOPED_TRACE(Label(step.call) + " " + std::to_string(step.n));
        ASSERT_TRUE(Make(c.kind));
        const std::string identity = fixtures::FileIdentity(Path("folder/f.txt"));
        const std::string access = fixtures::AccessList(Path("folder/f.txt"));
        faults_.Inject(step.call, step.n, EIO);
        const std::string message = Save();
        EXPECT_TRUE(faults_.Clear()) << "no such call";

        EXPECT_EQ(message,
                  step.left == Left::Old
                      ? "Stream write error: " + fixtures::SystemReason(fixtures::Failure::InputOutput)
                      : "");
        const std::string content = step.left == Left::Old ? std::string(kOld) : "\xEF\xBB\xBF" + std::string(kNew);
        for (const std::string& name : names)
            EXPECT_EQ(Get("folder/" + name), content) << name;
        EXPECT_EQ(fixtures::FileIdentity(Path("folder/f.txt")) == identity, step.left != Left::Replaced);
        if (c.kind == Kind::HardLinked) {
            EXPECT_EQ(fixtures::FileIdentity(Path("folder/g.txt")), identity);
        }
        EXPECT_EQ(fixtures::AccessList(Path("folder/f.txt")), access);
        EXPECT_EQ(Files("folder"), names);
        EXPECT_EQ(Files("cache"), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SafeSaveTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                             switch (info.param.kind) {
                             case Kind::Ordinary: return "Ordinary";
                             case Kind::HardLinked: return "HardLinked";
                             case Kind::AccessList: return "AccessList";
                             case Kind::ReadOnlyFolder: return "ReadOnlyFolder";
                             }
                             return "";
                         });

} // namespace
} // namespace ardelka
