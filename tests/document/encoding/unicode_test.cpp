/*
 * Checks how file names and shown texts pass between bytes, UTF-16 strings and std::filesystem
 * paths. FileNameFromBytes and FileNameToBytes must be exact inverses, while ToUtf8, FromUtf8 and
 * ShownText may lose what does not decode. One test writes real files in a temporary folder and
 * reaches them again through FileSystemPath and FileNameOfPath.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

#include "Files.h"
#include "SystemFiles.h"
#include "Unicode.h"

using namespace ardelka;

namespace {

// File names are bytes: every name converts to the program's string and back exactly.
TEST(FileNames, EveryByteSequenceComesBackExactly)
{
    // A byte that does not decode becomes 0xDC00 plus its value, so E8 gives U+DCE8, and an
    // ill-formed sequence is carried byte by byte. ED B2 80 would decode to U+DC80, the unit that
    // stands for a lone byte 80, so it must be escaped too or two names would become one.
    const struct {
        const char* label;
        std::string bytes;
        std::u16string name;
    } cases[] = {
        {"ASCII", "a/b.txt", u"a/b.txt"},
        {"UTF-8",
         "\xC4\x8D"
         "aj \xF0\x9F\x98\x80",
         u"čaj \U0001F600"},
        {"a lone lead byte",
         "\xE8"
         "aj",
         u"\xDCE8"
         u"aj"},
        {"a cut sequence", "\xC4", u"\xDCC4"},
        {"a stray continuation byte", "a\x80", u"a\xDC80"},
        {"an overlong form", "\xC0\xAF", u"\xDCC0\xDCAF"},
        {"an encoded surrogate", "\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"after a four-byte character", "\xF0\x9F\x98\x80\xFF", u"\U0001F600\xDCFF"},
        {"U+FFFD itself", "\xEF\xBF\xBD", u"\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FileNameFromBytes(c.bytes), c.name);
        EXPECT_EQ(FileNameToBytes(c.name), c.bytes);
    }
    std::string all;
    // Starts at 1 because a file name cannot hold a zero byte. In ascending order no lead is
    // followed by a continuation byte, so every byte from 80 up takes the escaped form.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(FileNameToBytes(FileNameFromBytes(all)), all);
}

TEST(FileNames, OtherLoneSurrogatesAndTheLenientConversions)
{
    // Only U+DC80..U+DCFF stand for bytes; any other lone surrogate is written as U+FFFD.
    EXPECT_EQ(FileNameToBytes(u"\xD800x\xDC7F"), "\xEF\xBF\xBDx\xEF\xBF\xBD");
    // Texts (messages, paths shown) never carry the bytes: they show U+FFFD.
    EXPECT_EQ(ToUtf8(u"\xDCE8"
                     u"aj"),
              "\xEF\xBF\xBD"
              "aj");
    // The byte E8 is lost here, so a name read this way no longer leads back to its file.
    EXPECT_EQ(FromUtf8("\xE8"
                       "aj"),
              u"\uFFFD"
              u"aj");
}

// A name beyond ASCII reaches through std::filesystem the very file the file functions
// made under it, and a listed entry gives that name back.
TEST(FileNames, AFileSystemPathNamesTheSameFile)
{
    namespace fs = std::filesystem;
    const std::u16string folder = FromUtf8(fixtures::MakeTempFolder("ardelka-names-"));
    const std::u16string names[] = {u"velký.txt", u"Příliš žluťoučký kůň.txt", u"日本語 Ж.txt", u"plain.txt"};
    for (const std::u16string& name : names) {
        SCOPED_TRACE(ToUtf8(name));
        const std::u16string path = folder + char16_t(fixtures::kSeparator) + name;
        const std::uint8_t content[] = {'a', 'b', 'c'};
        WriteWholeFile(path, {}, content);
        // The error_code overloads do not throw; a file that is missing shows up as a wrong type
        // or size below.
        std::error_code error;
        EXPECT_EQ(fs::symlink_status(FileSystemPath(path), error).type(), fs::file_type::regular);
        EXPECT_EQ(fs::file_size(FileSystemPath(path), error), 3u);
        EXPECT_EQ(FileNameOfPath(FileSystemPath(path)), path);
        EXPECT_EQ(FileNameOfPath(FileSystemPath(path).filename()), name);
    }
    // Each entry must be one of the names and the count must match, so the folder holds those four
    // files and nothing else.
    std::size_t listed = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(FileSystemPath(folder))) {
        EXPECT_NE(std::find(std::begin(names), std::end(names), FileNameOfPath(entry.path().filename())),
                  std::end(names))
            << ToUtf8(FileNameOfPath(entry.path().filename()));
        ++listed;
    }
    EXPECT_EQ(listed, std::size(names));
    // A failed cleanup does not fail the test.
    std::error_code ignored;
    fs::remove_all(FileSystemPath(folder), ignored);
}

TEST(ShownText, LoneSurrogatesShowAsTheReplacementCharacter)
{
    EXPECT_EQ(ShownText(u"\xDCE8"
                        u"aj.txt"),
              u"\uFFFD"
              u"aj.txt");
    // A high surrogate followed by a low one is a pair, U+10000, and stays as it is.
    EXPECT_EQ(ShownText(u"\U0001F600\xD800\xDC00"), u"\U0001F600\U00010000");
    EXPECT_EQ(ShownText(u"\xD800"
                        u"a\xDFFF"),
              u"\uFFFD"
              u"a\uFFFD");
    EXPECT_EQ(ShownText(u""), u"");
}

} // namespace
