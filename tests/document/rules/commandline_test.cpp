/*
 * Checks how ParamsFromCommandLine drops the program's own path, quoted or not, and splits the
 * rest into parameters, with one table row for each input line.
 */
#include "CommandLine.h"
#include "Unicode.h"

#include <gtest/gtest.h>

namespace ardelka {
namespace {

using namespace std::literals;
using Params = std::vector<std::u16string>;

TEST(ParamsFromCommandLine, SplitsAfterTheProgramsOwnPath)
{
    struct Row {
        std::u16string_view line;
        Params params;
    };
    // Quotes only switch splitting off and are removed, so a"b c"d is one parameter, a backslash
    // before a quote stays, and an unclosed quote runs to the end. Empty parameters vanish.
    // Control characters separate like spaces outside quotes. The literal is broken after \x1f
    // because the b of b.txt would otherwise be read as another hex digit. The NUL row needs the
    // sv suffix, since a view made from a plain pointer would already end at the NUL.
    const Row rows[] = {
        {u"ardelka.exe", {}},
        {u"", {}},
        {u"ardelka.exe dopis.txt", {u"dopis.txt"}},
        {u"ardelka.exe   dopis.txt   ", {u"dopis.txt"}},
        {u"ardelka.exe a.txt b.txt", {u"a.txt", u"b.txt"}},
        {u"ardelka.exe \"C:\\Moje texty\\dopis.txt\"", {u"C:\\Moje texty\\dopis.txt"}},
        {u"ardelka.exe \"\" dopis.txt", {u"dopis.txt"}},
        {u"ardelka.exe \"\"\"\" dopis.txt", {u"dopis.txt"}},
        {u"ardelka.exe a\"b c\"d", {u"ab cd"}},
        {u"ardelka.exe \"C:\\Moje texty\\dopis.txt", {u"C:\\Moje texty\\dopis.txt"}},
        {u"ardelka.exe \"a\tb\"", {u"a\tb"}},
        {u"ardelka.exe \"\"", {}},
        {u"ardelka.exe \"\" \"\"", {}},
        {u"ardelka.exe\ta.txt\x01\x1f"
         u"b.txt\r\n",
         {u"a.txt", u"b.txt"}},
        {u"ardelka.exe C:\\a\\\"b c\"", {u"C:\\a\\b c"}},
        {u"ardelka.exe ..\\dopis.txt", {u"..\\dopis.txt"}},
        {u"\"C:\\Program Files\\Ardelka\\ardelka.exe\" dopis.txt", {u"dopis.txt"}},
        {u"\"C:\\Program Files\\Ardelka\\ardelka.exe\"", {}},
        {u"\"C:\\Program Files\\Ardelka\\ardelka.exe\" \"D:\\a b\\c.txt\"", {u"D:\\a b\\c.txt"}},
        {u"ardelka.exe\x01Žluťoučký kůň.txt", {u"Žluťoučký", u"kůň.txt"}},
        // The line is read up to a NUL.
        {u"ardelka.exe a.txt\0b.txt"sv, {u"a.txt"}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ParamsFromCommandLine(row.line), row.params) << ToUtf8(row.line);
    }
}

} // namespace
} // namespace ardelka
