// Loading a text file into the editor's text and writing it back, on real files.
#include "TextFile.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Errors.h"
#include "FileFaults.h"
#include "Files.h"
#include "SystemFiles.h"
#include "Unicode.h"

namespace ardelka {
namespace {

using fixtures::Failure;
using fixtures::SystemReason;

namespace fs = std::filesystem;
using fixtures::FileCall;

// The numeric order matters in one place: the piece-by-piece test turns a kind into a trace number
// with static_cast, so moving an entry changes those numbers.
enum class Kind { Ansi, Utf8, Utf16LE, Utf16BE };

// The tests compare the returned pointer with the one a load reports, by address and not by
// content, so they count on each of these calls giving the same object every time.
const TEncoding* Shared(Kind kind)
{
    switch (kind) {
    case Kind::Ansi: return TEncoding::ANSI();
    case Kind::Utf8: return TEncoding::UTF8();
    case Kind::Utf16LE: return TEncoding::Unicode();
    case Kind::Utf16BE: return TEncoding::BigEndianUnicode();
    }
    return nullptr;
}

// The expected text is decoded with the system's own ANSI code page, so a row holding bytes such
// as 0x80 states no fixed characters and can hold under different code pages.
std::u16string Ansi(std::string_view bytes) { return TEncoding::ANSI()->GetString(Bytes(bytes.begin(), bytes.end())); }

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fixtures::MakeTempFolder("ardelka-textfile-");
    }
    void TearDown() override
    {
        // A test that stops early at an ASSERT may leave a fault armed; it is dropped before the
        // cleanup. Whether it was hit no longer matters here, so the result is ignored.
        faults_.Clear();
        // The error_code overloads report a failure here instead of throwing, so a file that
        // cannot be removed does not turn a passed test into a failed one.
        std::error_code ignored;
        // Windows deletes no read-only file.
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove_all(dir_, ignored);
    }

    std::string Path(const std::string& name) const { return dir_ + fixtures::kSeparator + fixtures::Native(name); }
    std::u16string Name(const std::string& name) const { return FromUtf8(Path(name)); }

    // Binary mode keeps LF and CR as given on Windows, and the length comes from the view, so a
    // NUL inside the content is written like any other byte. The stream closes on return, before
    // the caller loads the file.
    void Put(const std::string& name, std::string_view content) const
    {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        ASSERT_TRUE(out.good()) << name;
    }
    // A file that cannot be opened reads as an empty string, so a test that expects "" cannot tell
    // a missing file from an empty one.
    std::string Get(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir_;
    fixtures::FileFaults faults_;
};

// ---------------------------------------------------------------------------
// Loading

TEST_F(TextFileTest, LoadsEachKindOfFileIntoTheEditorsText)
{
    using namespace std::string_view_literals;
    const struct Row {
        const char* name;
        // A view with its length, from the sv literals: a plain C string would end at its first
        // NUL, and "A\0\n\0B\0" would shrink to one byte.
        std::string_view bytes;
        // Breaks are expected as CR LF whatever the bytes held, and a last line without one gains
        // it: "a\nb" gives "a\r\nb\r\n". A cut line can change that: "a\nb\0c\nd" ends in "d" with
        // no break after it.
        std::u16string text;
        Kind kind;
        // True just for UTF-8 with its mark. The UTF-16 rows expect false although their bytes
        // begin with a mark, since a save in UTF-16 writes the mark whatever this flag says.
        bool hasBOM;
        // True where the text lacks something the file held: the part of a line from a NUL on, or
        // the odd last byte of UTF-16. The zero bytes that belong to ordinary UTF-16 characters do
        // not count.
        bool dropped;
    } rows[] = {
        {"empty file: UTF-8 without mark, no lines", ""sv, u"", Kind::Utf8, false, false},
        {"ASCII with LF and no final break", "a\nb"sv, u"a\r\nb\r\n", Kind::Utf8, false, false},
        {"CR CR LF: an empty line between", "a\r\r\nb"sv, u"a\r\n\r\nb\r\n", Kind::Utf8, false, false},
        {"LF CR: two breaks", "a\n\rb"sv, u"a\r\n\r\nb\r\n", Kind::Utf8, false, false},
        {"CR LF at the end starts no line", "a\r\n"sv, u"a\r\n", Kind::Utf8, false, false},
        {"UTF-8 without mark", "\xC5\xBE\x61"sv, u"\u017Ea\r\n", Kind::Utf8, false, false},
        {"only the UTF-8 mark: no lines, as an empty file", "\xEF\xBB\xBF"sv, u"", Kind::Utf8, true, false},
        {"UTF-8 mark and text", "\xEF\xBB\xBFk\xC5\xAF\xC5\x88"sv, u"k\u016F\u0148\r\n", Kind::Utf8, true, false},
        {"a second mark character stays", "\xEF\xBB\xBF\xEF\xBB\xBFx"sv, u"\uFEFFx\r\n", Kind::Utf8, true, false},
        {"UTF-16 LE",
         "\xFF\xFE"
         "A\0\n\0B\0"sv,
         u"A\r\nB\r\n", Kind::Utf16LE, false, false},
        {"only the UTF-16 LE mark: no lines", "\xFF\xFE"sv, u"", Kind::Utf16LE, false, false},
        {"UTF-16 LE with an odd last byte",
         "\xFF\xFE"
         "A\0B"sv,
         u"A\r\n", Kind::Utf16LE, false, true},
        {"UTF-16 BE", "\xFE\xFF\0A\0\r\0\n\0B"sv, u"A\r\nB\r\n", Kind::Utf16BE, false, false},
        {"only the UTF-16 BE mark: no lines", "\xFE\xFF"sv, u"", Kind::Utf16BE, false, false},
        {"UTF-16 BE with an odd last byte", "\xFE\xFF\0A\0"sv, u"A\r\n", Kind::Utf16BE, false, true},
        {"UTF-32 LE mark read as UTF-16 LE, cut at NUL", "\xFF\xFE\0\0A\0\0\0"sv, u"", Kind::Utf16LE, false, true},
        {"UTF-32 BE mark: ANSI, cut at NUL", "\0\0\xFE\xFF"sv, u"", Kind::Ansi, false, true},
        // The editor takes each piece, its break included, only up to the NUL.
        {"NUL inside a line cuts that line", "a\nb\0c\nd"sv, u"a\r\nb\r\nd", Kind::Utf8, false, true},
        {"a line beginning with NUL adds nothing", "a\n\0x\nd"sv, u"a\r\nd\r\n", Kind::Utf8, false, true},
        {"NULs alone: nothing", std::string_view("\0\0\0\0\0", 5), u"", Kind::Utf8, false, true},
        {"ANSI cut at NUL", "x\x80\0\x80y\nz"sv, Ansi("x\x80") + u"\r\nz", Kind::Ansi, false, true},
        {"lead bytes the walk accepts, ill-formed: ANSI", "\xE8\x61\x6A"sv, Ansi("\xE8\x61\x6A") + u"\r\n", Kind::Ansi,
         false, false},
        {"a byte the walk refuses: ANSI", "x\x80y\nz"sv, Ansi("x\x80y") + u"\r\nz\r\n", Kind::Ansi, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Put("in.txt", row.bytes);
        // Starts as a null encoding, which no row expects, so a load that never fills it in fails
        // the check below.
        DetectedEncoding detected{nullptr, false};
        const LoadedText loaded = LoadTextFile(Name("in.txt"), &detected);
        // Compared as UTF-8, so a mismatch is printed as ordinary text.
        EXPECT_EQ(ToUtf8(loaded.text), ToUtf8(row.text));
        EXPECT_EQ(loaded.encoding, Shared(row.kind));
        EXPECT_EQ(loaded.hasBOM, row.hasBOM);
        EXPECT_EQ(loaded.dropped, row.dropped);
        EXPECT_EQ(detected.encoding, Shared(row.kind));
        EXPECT_EQ(detected.hasBOM, row.hasBOM);
    }
}

// Two ways to fail are told apart. A file that cannot be opened or read raises EStreamError and
// leaves the caller's detection untouched; one that was read but cannot be decoded raises
// EEncodingError and still reports the encoding and mark it was taken for.
TEST_F(TextFileTest, AFailedLoadSaysWhatWasDetectedOnlyOnceTheFileWasRead)
{
    fs::create_directory(Path("folder"));
    const struct Row {
        const char* name;
        const char* file;
        std::optional<std::string_view> bytes; // nullopt: no such file is made
        int readFault;                         // 0: none
        std::string message;
        std::optional<Kind> detected; // nullopt: left alone
        bool hasBOM;
    } rows[] = {
        {"missing file", "missing.txt", std::nullopt, 0,
         "Cannot open file \"" + Path("missing.txt") + "\". " + SystemReason(Failure::MissingFile), std::nullopt, false},
        {"a folder", "folder", std::nullopt, 0, "Cannot open file \"" + Path("folder") + "\". " + SystemReason(Failure::OpenFolder),
         std::nullopt, false},
        {"reading fails", "in.txt", "abc", EIO, "Stream read error: " + SystemReason(Failure::InputOutput), std::nullopt, false},
        {"ill-formed UTF-8 behind its mark", "in.txt",
         "\xEF\xBB\xBF"
         "a\xFF",
         0, kNoMappingMessage, Kind::Utf8, true},
        // Never decoded, since the editor drops it, but still part of the file.
        {"ill-formed UTF-8 after a NUL", "in.txt", std::string_view("\xEF\xBB\xBF" "a\0\xC3\nb", 8), 0, kNoMappingMessage,
         Kind::Utf8, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.bytes)
            Put(row.file, *row.bytes);
        if (row.readFault != 0)
            faults_.Inject(FileCall::Read, 1, row.readFault);
        // What a caller held before: the load must leave it alone when it learns nothing.
        DetectedEncoding detected{TEncoding::BigEndianUnicode(), true};
        std::string message;
        try {
            (void)LoadTextFile(Name(row.file), &detected);
            ADD_FAILURE() << "no error raised";
        } catch (const EStreamError& e) {
            // Both kinds of error end up in the same string, so the comparison of messages below
            // would not notice a decoding error raised as the wrong type. This check does.
            EXPECT_NE(row.message, kNoMappingMessage) << "a file error instead of the decoding error";
            message = e.what();
        } catch (const EEncodingError& e) {
            message = e.what();
        }
        // Clear tells whether the injected call was reached. Without this check a load that never
        // made the read could seem to have passed through the fault.
        if (row.readFault != 0) {
            EXPECT_TRUE(faults_.Clear());
        }
        EXPECT_EQ(message, row.message);
        // No row expects big-endian UTF-16 to be detected, so finding it here can only mean the
        // value set before the load is still there.
        EXPECT_EQ(detected.encoding, row.detected ? Shared(*row.detected) : TEncoding::BigEndianUnicode());
        EXPECT_EQ(detected.hasBOM, row.detected ? row.hasBOM : true);
    }
}

TEST_F(TextFileTest, LoadingTheSameFileTwiceGivesTheSameResult)
{
    Put("in.txt", "\xEF\xBB\xBFjedna\r\ndva");
    const LoadedText first = LoadTextFile(Name("in.txt"));
    const LoadedText second = LoadTextFile(Name("in.txt"));
    // The file has no break after "dva", and the loaded text has one. Both loads must add it once,
    // and neither may depend on what the other left behind.
    EXPECT_EQ(first.text, u"jedna\r\ndva\r\n");
    EXPECT_EQ(second.text, first.text);
    EXPECT_EQ(second.encoding, first.encoding);
    EXPECT_EQ(second.hasBOM, first.hasBOM);
}

// A file that is empty but for its mark is saved back as it was, as an empty file is:
// loading it must not give the editor a line break that the save then writes.
TEST_F(TextFileTest, AFileOfOnlyItsMarkIsSavedBackUnchanged)
{
    using namespace std::string_view_literals;
    // For FF FE the load gives an empty text, UTF-16 LE and hasBOM false, and the save writes the
    // mark all the same. Were one CR LF added on loading, the two bytes would come back as six.
    for (const std::string_view bytes : {""sv, "\xEF\xBB\xBF"sv, "\xFF\xFE"sv, "\xFE\xFF"sv}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(bytes)));
        Put("only.txt", bytes);
        const LoadedText loaded = LoadTextFile(Name("only.txt"));
        SaveTextFile(Name("only.txt"), loaded.text, loaded.encoding, loaded.hasBOM);
        EXPECT_EQ(Get("only.txt"), bytes);
    }
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(TextFileTest, WritesTheTextInTheDocumentsEncoding)
{
    using namespace std::string_view_literals;
    const struct Row {
        const char* name;
        // An unset encoding is passed as a null pointer, and the save then writes ANSI.
        std::optional<Kind> encoding; // nullopt: unset
        bool hasBOM;
        std::u16string text;
        std::string_view bytes;
    } rows[] = {
        {"unset writes ANSI", std::nullopt, false, u"a\r\nb", "a\r\nb"sv},
        {"unset with the mark flag still writes ANSI", std::nullopt, true, u"a", "a"sv},
        {"ANSI never writes a mark", Kind::Ansi, true, u"a\r\n", "a\r\n"sv},
        {"UTF-8 with mark", Kind::Utf8, true, u"\u017E\r\n", "\xEF\xBB\xBF\xC5\xBE\r\n"sv},
        {"UTF-8 without mark stays without", Kind::Utf8, false, u"\u017E\r\n", "\xC5\xBE\r\n"sv},
        {"UTF-16 LE writes its mark whatever the flag", Kind::Utf16LE, false, u"A\r\n",
         "\xFF\xFE"
         "A\0\r\0\n\0"sv},
        {"UTF-16 BE writes its mark whatever the flag", Kind::Utf16BE, true, u"A", "\xFE\xFF\0A"sv},
        {"a lone surrogate in UTF-8", Kind::Utf8, false, u"a\xD800", "a\xEF\xBF\xBD"sv},
        {"empty in ANSI: no bytes", Kind::Ansi, false, u"", ""sv},
        {"empty in UTF-8 without mark: no bytes", Kind::Utf8, false, u"", ""sv},
        {"empty in UTF-8 with mark: the mark", Kind::Utf8, true, u"", "\xEF\xBB\xBF"sv},
        {"empty in UTF-16 LE: the mark", Kind::Utf16LE, false, u"", "\xFF\xFE"sv},
        {"empty in UTF-16 BE: the mark", Kind::Utf16BE, false, u"", "\xFE\xFF"sv},
        {"the text as it stands: no break added or changed", Kind::Utf8, false, u"a\nb\r", "a\nb\r"sv},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // These 11 bytes are longer than what any row expects, so a save that wrote over the old
        // file without cutting it would leave a tail that the comparison finds.
        Put("out.txt", "old content");
        SaveTextFile(Name("out.txt"), row.text, row.encoding ? Shared(*row.encoding) : nullptr, row.hasBOM);
        EXPECT_EQ(Get("out.txt"), row.bytes);
    }
}

// The editor's text is saved from its pieces: the bytes must be those of the same
// text saved whole, also where a piece boundary falls inside a surrogate pair.
TEST_F(TextFileTest, TheEditorsTextSavedPieceByPieceGivesTheBytesOfTheWholeText)
{
    const struct Row {
        const char* name;
        std::vector<std::u16string> pieces;
    } rows[] = {
        {"one piece", {u"a\u017E\r\nb"}},
        {"a pair cut between two pieces",
         {u"ab\xD83D",
          u"\xDE00"
          u"c\r\n"}},
        {"a lone high surrogate ends the text", {u"a", u"\xD83D"}},
        {"a high surrogate before a piece that starts with one", {u"\xD83D", u"\xD83D\xDE00z"}},
        {"a lone low surrogate starts a piece",
         {u"\u4E00",
          u"\xDE00"
          u"b"}},
        {"pairs cut twice in a row", {u"\xD83D", u"\xDE00\xD83D", u"\xDE01"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Inserted back to front at the start, each piece stays a piece of its own.
        TextStore store;
        // Built from the last piece to the first: for pieces X, Y, Z the store takes over Z, then
        // Y and X are inserted at 0. The list must not be empty, since back() and rbegin() + 1
        // need an element.
        store.TakeOver(std::u16string(row.pieces.back()));
        for (auto piece = row.pieces.rbegin() + 1; piece != row.pieces.rend(); ++piece)
            store.Insert(0, *piece);
        std::vector<std::u16string> held;
        store.ForEachPiece(0, store.Length(), [&](std::u16string_view piece) { held.emplace_back(piece); });
        // Guards the premise of the test. If the store joined two pieces, the saves below would
        // still agree, but no boundary inside a pair would have been tried, so the row stops here.
        ASSERT_EQ(held, row.pieces);
        const std::u16string whole = store.Text();
        for (const auto& [encoding, hasBOM] :
             {std::pair{Kind::Ansi, false}, std::pair{Kind::Utf8, false}, std::pair{Kind::Utf8, true},
              std::pair{Kind::Utf16LE, false}, std::pair{Kind::Utf16BE, false}}) {
            // Gives each combination its own number: 0 for ANSI, 2 and 3 for UTF-8 without and
            // with the mark, 4 for UTF-16 LE and 6 for UTF-16 BE.
            SCOPED_TRACE(static_cast<int>(encoding) * 2 + hasBOM);
            SaveTextFile(Name("whole.txt"), whole, Shared(encoding), hasBOM);
            SaveTextFile(Name("pieces.txt"), store.Snapshot(), Shared(encoding), hasBOM);
            // A half pair at the end of a piece has to wait for the next piece. In the last row
            // the whole text is two emoji, 8 bytes of UTF-8; encoding each half alone would give
            // four replacement characters of 3 bytes, 12 in all.
            EXPECT_EQ(Get("pieces.txt"), Get("whole.txt"));
            // The question asked before a save must get the same answer from the store as from the
            // whole text, also where a pair is split between pieces.
            EXPECT_EQ(SaveReplacesCharacters(Shared(encoding), store), SaveReplacesCharacters(Shared(encoding), whole));
        }
    }
}

TEST_F(TextFileTest, ANSIReplacesWhatItCannotHoldWithoutAnError)
{
    const std::u16string text = u"A\u4E00B";
    // The null encoding stands for ANSI here as it does in the save, so the warning and the bytes
    // written below speak of the same conversion.
    EXPECT_TRUE(SaveReplacesCharacters(nullptr, text));
    SaveTextFile(Name("out.txt"), text, nullptr, false);
    const std::string written = Get("out.txt");
    // One byte takes the place of U+4E00. Its value is not checked, just that its neighbours are
    // unharmed and that reading the bytes back does not give the original text.
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written.front(), 'A');
    EXPECT_EQ(written.back(), 'B');
    EXPECT_NE(Ansi(written), text);
}

TEST_F(TextFileTest, OnlyANSIReplacesCharacters)
{
    const struct Row {
        const char* name;
        std::optional<Kind> encoding;
        std::u16string text;
        bool replaces;
    } rows[] = {
        {"unset, ASCII", std::nullopt, u"plain\r\n", false},
        {"unset, a character no code page has", std::nullopt, u"a\u4E00", true},
        {"ANSI, ASCII", Kind::Ansi, u"plain", false},
        {"ANSI, a character no code page has", Kind::Ansi, u"\u4E00", true},
        {"ANSI, an emoji", Kind::Ansi, u"\U0001F600", true},
        {"UTF-8 holds everything", Kind::Utf8, u"\u4E00\U0001F600", false},
        {"UTF-16 LE holds everything", Kind::Utf16LE, u"\u4E00", false},
        {"UTF-16 BE holds everything", Kind::Utf16BE, u"\u4E00", false},
        {"empty text", std::nullopt, u"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An unset encoding goes in as null and must be answered as ANSI is: a character outside
        // the code page counts as replaced, and an empty text has nothing to replace.
        EXPECT_EQ(SaveReplacesCharacters(row.encoding ? Shared(*row.encoding) : nullptr, row.text), row.replaces);
    }
}

TEST_F(TextFileTest, AFailedSaveLeavesTheFileAsItWas)
{
    fs::create_directory(Path("folder"));
    Put("readonly.txt", "kept");
    // The permissions are replaced, not added to, so the owner loses the right to write. TearDown
    // gives it back before it deletes the folder.
    fs::permissions(Path("readonly.txt"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Put("full.txt", "kept");
    const struct Row {
        const char* name;
        const char* file;
        int writeFault; // 0: none
        std::string message;
        // Checked after the failure, because an error message alone would not show that the old
        // content survived.
        std::optional<std::string> kept; // what the file still holds; nullopt: it does not exist
    } rows[] = {
        {"missing folder", "nowhere/out.txt", 0,
         "Cannot create file \"" + Path("nowhere/out.txt") + "\". " + SystemReason(Failure::MissingFolder), std::nullopt},
        {"a folder", "folder", 0, "Cannot create file \"" + Path("folder") + "\". " + SystemReason(Failure::CreateOverFolder), std::nullopt},
        {"a read-only file", "readonly.txt", 0,
         "Cannot create file \"" + Path("readonly.txt") + "\". " + SystemReason(Failure::ReadOnly), "kept"},
        {"the disk is full", "full.txt", ENOSPC, "Stream write error: " + SystemReason(Failure::DiskFull), "kept"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first write is the one that fails, after the file could be opened, so this row
        // expects the stream's write message where the others expect "Cannot create file".
        if (row.writeFault != 0)
            faults_.Inject(FileCall::Write, 1, row.writeFault);
        std::string message;
        try {
            SaveTextFile(Name(row.file), u"new text", TEncoding::UTF8(), true);
            ADD_FAILURE() << "no error raised";
        } catch (const EStreamError& e) {
            message = e.what();
        }
        if (row.writeFault != 0) {
            EXPECT_TRUE(faults_.Clear());
        }
        EXPECT_EQ(message, row.message);
        if (row.kept) {
            EXPECT_EQ(Get(row.file), *row.kept);
        }
    }
}

} // namespace
} // namespace ardelka

namespace ardelka {
namespace {

// ---------------------------------------------------------------------------
// Progress

struct Heard {
    // Pairs of done and total, in the order they were told; the tests read first as how far the
    // work has come.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    // The function holds a pointer to this object, so the object must stay where it is and outlive
    // the load or save it is given to.
    ProgressFn Fn()
    {
        return [this](std::uint64_t done, std::uint64_t total) { calls.emplace_back(done, total); };
    }
    // Every call has the same total, done never falls and never passes it.
    void ExpectRising(std::uint64_t total) const
    {
        // Starting at 0 lets the first call be 0. Equal neighbours pass as well: a stage may
        // repeat the figure the last one ended on.
        std::uint64_t last = 0;
        for (const auto& [done, heardTotal] : calls) {
            EXPECT_EQ(heardTotal, total);
            EXPECT_GE(done, last);
            EXPECT_LE(done, total);
            last = done;
        }
    }
};

TEST_F(TextFileTest, TheLoadTellsHowFarItHasComeEveryFewMegabytes)
{
    std::string content;
    // Three full steps and a remainder, so the read cannot be told in fewer than four calls if
    // none of them covers more than one step.
    while (content.size() < 3 * kProgressStep + 12345)
        content += "Příliš žluťoučký kůň úpěl ďábelské ódy.\n";
    Put("big.txt", content);
    Heard heard;
    const LoadedText loaded = LoadTextFile(Name("big.txt"), nullptr, heard.Fn());
    // EXPECT_TRUE with == prints no texts when it fails; EXPECT_EQ would print both of these large
    // ones.
    EXPECT_TRUE(loaded.text == LoadTextFile(Name("big.txt")).text) << "told or not, the same text";
    const std::uint64_t size = content.size();
    // The total is twice the file's size: the first half is the bytes read, the second the
    // decoding and the lines.
    heard.ExpectRising(2 * size);
    ASSERT_FALSE(heard.calls.empty());
    EXPECT_EQ(heard.calls.back().first, 2 * size) << "a load that succeeds ends at its total";
    // The read is told at least every step, the rest at each stage.
    std::uint64_t last = 0;
    std::size_t reads = 0;
    for (const auto& call : heard.calls) {
        // A figure above the size belongs to the work after the read, which is told by stages and
        // not held to the step, so the check of the distances ends here.
        if (call.first > size)
            break;
        EXPECT_LE(call.first - last, kProgressStep);
        last = call.first;
        ++reads;
    }
    // The read must have been told right up to the file's last byte, not just to its last full
    // step.
    EXPECT_EQ(last, size);
    EXPECT_GE(reads, 4u);
    EXPECT_GT(heard.calls.size(), reads) << "decoding and the lines are told after the read";
}

// A load begun ahead gives what the load itself gives, its failure included, and
// tells its progress to whoever takes it, however far it had come before. Its first
// lines, if it has them before it is done, go to the taker while it goes on, with a
// test that tells when it is done.
TEST_F(TextFileTest, ALoadBegunAheadGivesWhatTheLoadGives)
{
    std::string big;
    while (big.size() < 2 * kProgressStep)
        big += "Příliš žluťoučký kůň úpěl ďábelské ódy.\n";
    Put("big.txt", big);
    // Named as the file, then a middle part, then ".bak". The load of big.txt must find it and
    // report it, while bad.txt and missing.txt have none.
    Put("big.txt.k3j2h1g0.bak", "old"); // a save's left-over beside it
    Put("bad.txt", "\xEF\xBB\xBF" "a\xFF");
    const struct Row {
        const char* file;
        bool fails;
        std::size_t leftovers;
    } rows[] = {{"big.txt", false, 1}, {"bad.txt", true, 0}, {"missing.txt", true, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        // The load starts here, before anybody listens. Take joins it later, so how far it has
        // come by then differs from run to run, and the checks below must hold for each case.
        TextFileLoad load(Name(row.file));
        EXPECT_EQ(load.FileName(), Name(row.file));
        Heard heard;
        // Stays empty when the load is done before its first lines could be handed over. That is a
        // valid outcome, so the lines are compared only if they came.
        std::optional<std::u16string> meanwhile;
        const TextFileLoad::Found found =
            load.Take(heard.Fn(), [&meanwhile](std::u16string_view lines, const std::function<bool()>& loaded) {
                // Copied at once, since the view owns nothing and the comparison takes place after
                // Take has returned.
                meanwhile = lines;
                // Holding the taker here until the load is done shows that the load goes on while
                // the taker works. If it waited for the taker instead, this loop would never end.
                while (!loaded()) // however long the load takes
                    std::this_thread::yield();
            });
        EXPECT_EQ(found.leftovers.size(), row.leftovers);
        DetectedEncoding detected{nullptr, false};
        std::exception_ptr failure;
        LoadedText loaded;
        std::optional<std::u16string> firstLines;
        try {
            // The same file loaded directly is the measure: its text, detection, first lines or
            // failure are what the load begun ahead must give.
            loaded = LoadTextFile(Name(row.file), &detected, {},
                                  [&firstLines](std::u16string&& lines) { firstLines = std::move(lines); });
        } catch (...) {
            failure = std::current_exception();
        }
        if (meanwhile) {
            ASSERT_TRUE(firstLines);
            EXPECT_TRUE(*meanwhile == *firstLines);
        }
        EXPECT_FALSE(row.fails && meanwhile) << "no lines from a load that fails before it has them";
        EXPECT_EQ(found.detected.encoding, detected.encoding);
        EXPECT_EQ(found.detected.hasBOM, detected.hasBOM);
        // Take returns the load's failure in the result instead of throwing it. The ASSERT
        // matters, because the messages below are got by rethrowing, which needs an exception to
        // be there.
        ASSERT_EQ(found.failure != nullptr, row.fails);
        EXPECT_EQ(failure != nullptr, row.fails);
        if (row.fails) {
            const auto message = [](const std::exception_ptr& error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    return std::string(e.what());
                }
            };
            EXPECT_EQ(message(found.failure), message(failure));
            // A failed load has no text to compare and does not reach its total, so the checks
            // that follow are for the load that succeeds.
            continue;
        }
        EXPECT_TRUE(found.loaded.text == loaded.text);
        EXPECT_EQ(found.loaded.encoding, TEncoding::UTF8());
        heard.ExpectRising(2 * big.size());
        ASSERT_FALSE(heard.calls.empty());
        EXPECT_EQ(heard.calls.back().first, 2 * big.size()) << "the taker hears the end";
    }
}

// A taker whose work on the first lines fails gets that failure, and the load, which
// goes on until it is dropped, tells it nothing more.
TEST_F(TextFileTest, ATakerWhoseWorkOnTheFirstLinesFailsHearsNoMore)
{
    std::string big;
    while (big.size() < 2 * kProgressStep)
        big += "Příliš žluťoučký kůň úpěl ďábelské ódy.\n";
    Put("big.txt", big);
    // Held by pointer so that the test can destroy the load at a chosen moment, between counting
    // the calls and checking that no more came.
    auto load = std::make_unique<TextFileLoad>(Name("big.txt"));
    Heard heard;
    bool failed = false;
    try {
        (void)load->Take(
            heard.Fn(), [](std::u16string_view, const std::function<bool()>&) { throw std::runtime_error("no room"); });
    } catch (const std::runtime_error&) {
        // Reached only if the first lines were handed over: Take passes the taker's own exception
        // on to its caller.
        failed = true;
    }
    // Counted before the load is dropped. The load may still be running at this point, and a call
    // made during its last part would raise the number.
    const std::size_t heardBefore = heard.calls.size();
    load.reset(); // waits for the load
    if (failed) {
        EXPECT_EQ(heard.calls.size(), heardBefore);
    } else { // the load was done before its first lines were there: nothing was asked of the taker
        ASSERT_FALSE(heard.calls.empty());
        EXPECT_EQ(heard.calls.back().first, 2 * big.size());
    }
}

// A load hands out the lines that end within the file's first kFirstLinesBytes before
// it decodes the rest, decoded as the whole is (a mark becomes U+FEFF), in each
// encoding; a byte 0x0A inside a character of UTF-16 is no break. Nothing when no line
// ends there.
TEST_F(TextFileTest, TheFirstLinesComeDecodedBeforeTheRest)
{
    const auto bytes = [](const Bytes& b) { return std::string(b.begin(), b.end()); };
    struct Row {
        std::string name;
        std::string content;
        std::optional<std::u16string> firstLines;
    };
    std::vector<Row> rows;
    // Numbered lines of many lengths, past the limit; in UTF-16 both U+010A and U+0A05
    // hold a byte 0x0A.
    const auto numbered = [&](const std::string& name, Kind kind, const std::string& preamble,
                              const char16_t* breakUnits) {
        // The mark counts toward the file's bytes and appears in the expected lines as U+FEFF, so
        // both sides start with it.
        Row row{name, preamble, preamble.empty() ? u"" : u"\uFEFF"};
        bool full = false;
        // Runs at least 1000 bytes past the limit, so there are lines the load must hold back and
        // the expected text is shorter than the file's.
        for (int i = 0; row.content.size() < kFirstLinesBytes + 1000; ++i) {
            // The two odd characters are 0A 01 05 0A in little-endian and 01 0A 0A 05 in
            // big-endian, while a real LF is 0A 00 or 00 0A. A search for the byte 0x0A alone
            // would cut inside them. The changing run of up to 36 letters varies the line lengths.
            std::u16string line = u"\u0158\u00E1dek " + FromUtf8(std::to_string(i)) + u" \u010A\u0A05" +
                std::u16string(static_cast<std::size_t>(i % 37), u'\u017E') + breakUnits;
            std::string encoded;
            if (kind == Kind::Ansi) {
                // The byte 0x80 followed by a space cannot be UTF-8, so the file is taken for
                // ANSI. The break is part of this string, which is why breakUnits is empty for
                // this kind.
                encoded =
                    "ANSI \x80 " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), 'x') + "\r\n";
                line = Ansi(encoded);
            } else {
                encoded = bytes(Shared(kind)->GetBytes(line));
            }
            // A line that ends exactly at the limit still belongs to the first lines; one that
            // ends a byte later does not, nor does anything after it.
            full = full || row.content.size() + encoded.size() > kFirstLinesBytes;
            if (!full)
                *row.firstLines += line;
            row.content += encoded;
        }
        rows.push_back(std::move(row));
    };
    numbered("UTF-8", Kind::Utf8, "", u"\r\n");
    numbered("UTF-8 with its mark", Kind::Utf8, "\xEF\xBB\xBF", u"\r\n");
    numbered("UTF-8, LF alone", Kind::Utf8, "", u"\n");
    numbered("UTF-16 LE", Kind::Utf16LE, "\xFF\xFE", u"\r\n");
    numbered("UTF-16 BE", Kind::Utf16BE, "\xFE\xFF", u"\n");
    numbered("ANSI", Kind::Ansi, "", u"");
    // The "c" has no break and is held back. The breaks are handed out as the file has them, LF
    // staying LF, unlike in the loaded text.
    rows.push_back({"a short file: up to its last break", "a\r\nb\nc", u"a\r\nb\n"});
    rows.push_back(
        {"the first line longer than the limit: none", std::string(kFirstLinesBytes, 'x') + "\r\nb\r\n", std::nullopt});
    rows.push_back({"no break at all: none", "abc", std::nullopt});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Put("in.txt", row.content);
        // An optional, so that no call at all differs from a call with empty lines.
        std::optional<std::u16string> given;
        const LoadedText loaded = LoadTextFile(Name("in.txt"), nullptr, {}, [&given](std::u16string&& lines) {
            EXPECT_FALSE(given) << "given once";
            given = std::move(lines);
        });
        ASSERT_EQ(given.has_value(), row.firstLines.has_value());
        if (given) {
            EXPECT_EQ(ToUtf8(*given), ToUtf8(*row.firstLines));
            EXPECT_FALSE(loaded.text.empty());
        }
    }
}

TEST_F(TextFileTest, AFailedLoadOrSaveNeverTellsItsEnd)
{
    std::string content = "\xEF\xBB\xBF";
    // With the mark and the bad last byte the file is one step and 14 bytes long, so the read has
    // progress to tell before the decoding fails.
    content.append(kProgressStep + 10, 'a');
    content += "\xFF"; // ill-formed UTF-8 behind its mark: the decoding fails after the read
    Put("bad.txt", content);
    Heard load;
    EXPECT_THROW((void)LoadTextFile(Name("bad.txt"), nullptr, load.Fn()), EEncodingError);
    load.ExpectRising(2 * content.size());
    ASSERT_FALSE(load.calls.empty()) << "the read was told";
    EXPECT_LT(load.calls.back().first, 2 * content.size());

    fs::create_directory(Path("folder"));
    Heard save;
    EXPECT_THROW(SaveTextFile(Name("folder"), u"text", TEncoding::UTF8(), true, save.Fn()), EStreamError);
    // The text has four units, counted once for the encoding and once for the write. The mark adds
    // nothing to the total, though it is asked for.
    save.ExpectRising(8);
    ASSERT_FALSE(save.calls.empty());
    EXPECT_LT(save.calls.back().first, 8u);
}

TEST_F(TextFileTest, TheSaveTellsTheEncodingAndTheWrite)
{
    const std::u16string text = u"Příliš žluťoučký kůň\r\núpěl";
    Heard heard;
    SaveTextFile(Name("out.txt"), text, TEncoding::UTF8(), false, heard.Fn());
    EXPECT_EQ(Get("out.txt"), "Příliš žluťoučký kůň\r\núpěl");
    // Progress is counted in UTF-16 units, not in bytes, although this text takes more bytes in
    // UTF-8 than it has units.
    const std::uint64_t units = text.size();
    heard.ExpectRising(2 * units);
    ASSERT_FALSE(heard.calls.empty());
    EXPECT_EQ(heard.calls.front().first, 0u);
    EXPECT_EQ(heard.calls.back().first, 2 * units);
}

// The encoding and the write of a large text each move the bar in steps: a save never
// stands still for more than a step of either.
TEST_F(TextFileTest, TheSaveOfALargeTextTellsEveryStep)
{
    // 44 units, of which the emoji is two. In an ANSI code page of one byte a character the line
    // takes 43 bytes, so a step of written bytes stands for about 1.02 steps of units, well inside
    // the 5/4 allowed below.
    std::u16string line = u"Příliš žluťoučký kůň úpěl ďábelské ódy. \U0001F600\r\n";
    std::u16string text;
    while (text.size() < 3 * kProgressStep + 777)
        text += line;
    TextStore store;
    store.TakeOver(std::u16string(text)); // one piece, as a file loaded whole
    const std::uint64_t units = text.size();
    for (const TEncoding* encoding : {TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::ANSI()}) {
        SCOPED_TRACE(ToUtf8(EncodingDisplayName(encoding, false)));
        Heard heard;
        SaveTextFile(Name("big.txt"), store.Snapshot(), encoding, false, heard.Fn());
        heard.ExpectRising(2 * units);
        ASSERT_FALSE(heard.calls.empty());
        EXPECT_EQ(heard.calls.back().first, 2 * units);
        // Counted from 0, so a long silence before the first call fails too, not just one between
        // two calls.
        std::uint64_t last = 0;
        for (const auto& call : heard.calls) {
            // A step of the encoding is kProgressStep units, one of the write kProgressStep
            // bytes: in ANSI a little more units than that, since a pair becomes one "?".
            EXPECT_LE(call.first - last, kProgressStep * 5 / 4) << "at " << last;
            last = call.first;
        }
    }
}

} // namespace
} // namespace ardelka
