/*
 * Checks the functions that build the program's visible texts, from window caption and status line
 * to error, version and leftover-file messages, and the number parser StrToIntDef. Most tests run
 * a table of inputs against exact strings, so spacing and punctuation count as part of the result.
 * Functions that split paths receive the separators as an argument, which lets the rules of both
 * platforms be tested on either one; the cases that leave the argument out depend on the platform
 * being built for.
 */
#include "Texts.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace ardelka {
namespace {

using namespace std::literals;

// Windows takes both slashes and the drive's colon.
constexpr std::u16string_view kWindows = u"\\/:";

TEST(CaptionText, NamePartAfterLastSlashBackslashOrColon)
{
    // Views are enough here because the rows point at string literals, which live as long as the
    // program.
    struct Row {
        std::u16string_view file;
        bool modified;
        std::u16string_view caption;
    };
    // Only an empty path gives the "Bez názvu" placeholder. A path that ends in a separator has an
    // empty name part, and the caption then starts straight with the " - " before the program
    // name, after "* " if modified.
    const Row rows[] = {
        {u"", false, u"Bez názvu - Ardelka"},
        {u"", true, u"* Bez názvu - Ardelka"},
        {u"C:\\Texty\\dopis.txt", false, u"dopis.txt - Ardelka"},
        {u"C:\\Texty\\dopis.txt", true, u"* dopis.txt - Ardelka"},
        {u"D:ukol.txt", false, u"ukol.txt - Ardelka"},
        {u"dopis.txt", true, u"* dopis.txt - Ardelka"},
        {u"C:/Texty/dopis.txt", false, u"dopis.txt - Ardelka"},
        {u"sub/lomitko.txt", false, u"lomitko.txt - Ardelka"},
        {u"Z:\\data/sub\\lomítko.txt", true, u"* lomítko.txt - Ardelka"},
        {u"C:/Texty/", false, u" - Ardelka"},
        {u"C:\\Texty\\", false, u" - Ardelka"},
        {u"C:\\Texty\\", true, u"*  - Ardelka"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CaptionText(row.file, row.modified, kWindows), row.caption) << ToUtf8(row.file);
    }
}

TEST(CaptionText, SlashSeparatesOnLinux)
{
    EXPECT_EQ(CaptionText(u"/home/jan/dopis.txt", false, u"/"), u"dopis.txt - Ardelka");
    // With "/" as the only separator, backslash and colon are ordinary name characters, so the
    // whole string stays in the caption.
    EXPECT_EQ(CaptionText(u"C:\\Texty\\dopis.txt", true, u"/"), u"* C:\\Texty\\dopis.txt - Ardelka");
    EXPECT_EQ(CaptionText(u"/home/jan/", false, u"/"), u" - Ardelka");
}

// The program's own separators: "/" on Linux; on Windows "\\", "/" and the drive's colon,
// so that a name reads the same whichever slash Qt, a drop or the command line gives it with.
TEST(CaptionText, ThisPlatformsSeparators)
{
    struct Row {
        std::u16string_view file;
        std::u16string_view caption;
    };
#ifdef _WIN32
    const Row rows[] = {
        {u"Z:/data/sub/lomitko.txt", u"lomitko.txt - Ardelka"},
        {u"sub\\lomitko.txt", u"lomitko.txt - Ardelka"},
        {u"D:ukol.txt", u"ukol.txt - Ardelka"},
    };
#else
    const Row rows[] = {
        {u"/tmp/a b.txt", u"a b.txt - Ardelka"},
        {u"sub/lomitko.txt", u"lomitko.txt - Ardelka"},
        {u"sub\\lomitko.txt", u"sub\\lomitko.txt - Ardelka"},
        {u"D:ukol.txt", u"D:ukol.txt - Ardelka"},
    };
#endif
    // The separators are left out here, so the defaults of the platform apply; the two tables
    // differ for "sub\\lomitko.txt" and "D:ukol.txt".
    for (const Row& row : rows)
        EXPECT_EQ(CaptionText(row.file, false), row.caption) << ToUtf8(row.file);
    EXPECT_EQ(CaptionText(u"", false), u"Bez názvu - Ardelka");
}

TEST(StatusText, FillsThePatternWithPlainDecimals)
{
    EXPECT_EQ(StatusText(1, 1, u"Neznámé"), u"  Řádek 1, Sloupec 1          |    Neznámé");
    EXPECT_EQ(StatusText(4, 12, u"UTF-8 s BOM"), u"  Řádek 4, Sloupec 12          |    UTF-8 s BOM");
    EXPECT_EQ(StatusText(65536, 1234567, u"ANSI"), u"  Řádek 65536, Sloupec 1234567          |    ANSI");
    // 5000000000 doesn't fit in 32 bits, so the line number has to be carried in a wider type. An
    // empty encoding name still leaves the spaces after the bar.
    EXPECT_EQ(StatusText(5000000000LL, 70000, u""), u"  Řádek 5000000000, Sloupec 70000          |    ");
}

TEST(ApplicationTitle, FileNameCutAtFirstDotAndLowerCased)
{
    struct Row {
        std::u16string_view path;
        std::u16string_view separators;
        std::u16string_view title;
    };
    // The name starts after the last separator and ends at its first dot, so "My.App.exe" gives
    // "My" and ".hidden" gives nothing. The first letter keeps its case and the rest is lowered,
    // beyond ASCII too: "ŽLUŤOUČKÝ" becomes "Žluťoučký", while "aBC1-X" becomes "abc1-x".
    const Row rows[] = {
        {u"C:\\Apps\\ARDELKA.EXE", kWindows, u"Ardelka"},
        {u"C:ARDELKA.EXE", kWindows, u"Ardelka"},
        {u"/usr/bin/ardelka", u"/", u"ardelka"},
        {u"/opt/My.App.exe", u"/", u"My"},
        {u"/opt/ŽLUŤOUČKÝ.bin", u"/", u"Žluťoučký"},
        {u"/opt/.hidden", u"/", u""},
        {u"/opt/aBC1-X", u"/", u"abc1-x"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ApplicationTitle(row.path, row.separators), row.title) << ToUtf8(row.path);
    }
    // As Qt gives the program's own path on Windows.
    EXPECT_EQ(ApplicationTitle(u"C:/Program Files/Ardelka/ardelka.exe", kWindows), u"ardelka");
#ifdef _WIN32
    EXPECT_EQ(ApplicationTitle(u"C:/Program Files/Ardelka/ardelka.exe"), u"ardelka");
#endif
}

TEST(InnermostMessage, FollowsNestedErrors)
{
    // Runs the thrower and returns the message as a string of its own, so the text outlives the
    // caught exception. The fallback text makes a thrower that doesn't throw fail the comparison.
    const auto caught = [](auto&& thrower) -> std::string {
        try {
            thrower();
        } catch (const std::exception& e) {
            return InnermostMessage(e);
        }
        return "nothing thrown";
    };
    EXPECT_EQ(caught([] { throw std::runtime_error("plain"); }), "plain");
    // std::throw_with_nested stores the exception being handled at that moment, so each wrapping
    // has to happen inside a catch block. The chain here is outer, middle, inner, and the deepest
    // message is the one expected.
    EXPECT_EQ(caught([] {
                  try {
                      try {
                          throw std::runtime_error("inner");
                      } catch (...) {
                          std::throw_with_nested(std::runtime_error("middle"));
                      }
                  } catch (...) {
                      std::throw_with_nested(std::logic_error("outer"));
                  }
              }),
              "inner");
    // An empty inner message would tell the user nothing, so the nearest outer text is expected
    // instead.
    EXPECT_EQ(caught([] {
                  try {
                      throw std::runtime_error("");
                  } catch (...) {
                      std::throw_with_nested(std::runtime_error("outer"));
                  }
              }),
              "outer");
    // The nested int is no std::exception and has no message, so the search ends at the outer
    // error.
    EXPECT_EQ(caught([] {
                  try {
                      throw 42;
                  } catch (...) {
                      std::throw_with_nested(std::runtime_error("outer"));
                  }
              }),
              "outer");
}

TEST(ErrorBoxText, FullStopAfterCharactersAboveTheFullStop)
{
    struct Row {
        std::u16string_view message;
        std::u16string_view shown;
    };
    // The last character's code decides. "/" comes right after "." in ASCII and gets a full stop,
    // as letters do, including č; "-", ")", "!" and the space come before it and get none. The
    // full stop itself isn't above itself, so it is never doubled, and an empty message stays
    // empty.
    const Row rows[] = {
        {u"abc", u"abc."}, {u"abc.", u"abc."}, {u"abc!", u"abc!"}, {u"(x)", u"(x)"},          {u"a/", u"a/."},
        {u"a-", u"a-"},    {u"a ", u"a "},     {u"", u""},         {u"Chyba č", u"Chyba č."},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ErrorBoxText(row.message), row.shown) << ToUtf8(row.message);
    }
}

TEST(CopyrightLine, YearsCompanyAndRights)
{
    EXPECT_EQ(CopyrightLine(2011, 2026, u"Kavrin", u""), u"Copyright © 2011-2026 Kavrin. .");
    EXPECT_EQ(CopyrightLine(2011, 2026, u"Kavrin", u"X"), u"Copyright © 2011-2026 Kavrin. X.");
    // The years are printed as given, without being put in order.
    EXPECT_EQ(CopyrightLine(65535, 7, u"Vaše firma", u"Všechna práva vyhrazena"),
              u"Copyright © 65535-7 Vaše firma. Všechna práva vyhrazena.");
}

TEST(VersionLine, FourNumbersInPlainDecimal)
{
    EXPECT_EQ(VersionLine(1, 0, 0, 3), u"Verze: 1.0.0. (Build: 3)");
    EXPECT_EQ(VersionLine(0, 0, 0, 0), u"Verze: 0.0.0. (Build: 0)");
    EXPECT_EQ(VersionLine(65535, 65535, 65535, 65535), u"Verze: 65535.65535.65535. (Build: 65535)");
}

TEST(FormatTimeDate, TwoDigitFieldsAndTheLocaleSeparator)
{
    // The fields are year, month, day, hour and minute, while the text puts the time first and the
    // day before the month.
    const LocalDateTime morning{2025, 3, 7, 9, 5};
    EXPECT_EQ(FormatTimeDate(morning, u":"), u"09:05 07.03.2025");
    EXPECT_EQ(FormatTimeDate(morning, u""), u"0905 07.03.2025");
    // The separator is inserted as it stands, whatever its length, and affects only the time; the
    // date keeps its dots.
    EXPECT_EQ(FormatTimeDate(morning, u" h "), u"09 h 05 07.03.2025");
    EXPECT_EQ(FormatTimeDate({1999, 12, 31, 23, 59}, u"."), u"23.59 31.12.1999");
    // The year is padded to four digits, so 987 becomes 0987.
    EXPECT_EQ(FormatTimeDate({987, 1, 1, 0, 0}, u":"), u"00:00 01.01.0987");
}

TEST(SaveLeftoversText, NamesEachFileWithItsSizeTimeAndContent)
{
    // The sizes 999 and 1000 lie on either side of the first digit grouping. The times are out of
    // order on purpose of the check: the list must keep the order it is given.
    const std::vector<LeftoverLine> leftovers = {
        {u"/home/eva/notes.txt.k3j2h1g0.bak", 52428800, {2026, 12, 5, 9, 7}, LeftoverKind::Backup},
        {u"/home/eva/.notes.txt.a8d7f6e5.tmp", 999, {2026, 12, 15, 15, 41}, LeftoverKind::NewContent},
        {u"/home/eva/.cache/ardelka/backups/notes.txt.2049-77.zz00zz00.bak", 1000, {1999, 1, 31, 0, 0},
         LeftoverKind::Backup},
        {u"/home/eva/.notes.txt.2049-78.q1w2e3r4.bak", 10485760, {2026, 12, 16, 8, 30},
         LeftoverKind::UnfinishedBackup},
    };
    // Digit groups are joined by no-break spaces, which keep a size from being split across lines.
    // Unlike in FormatTimeDate, day, month and hour have no leading zero and only the minutes are
    // padded, so 9 and 7 give 9:07. New content and an unfinished backup carry the added warning
    // that they may be incomplete; a finished backup doesn't.
    EXPECT_EQ(SaveLeftoversText(u"notes.txt", leftovers),
              u"Ukládání souboru „notes.txt“ bylo přerušeno a soubor proto nemusí být celý. Vedle něj zůstalo:\n"
              u"\n• /home/eva/notes.txt.k3j2h1g0.bak (52\u00A0428\u00A0800 B, 5. 12. 2026 9:07): původní obsah "
              u"souboru z doby před ukládáním"
              u"\n• /home/eva/.notes.txt.a8d7f6e5.tmp (999 B, 15. 12. 2026 15:41): nový obsah souboru z ukládání, "
              u"možná neúplný"
              u"\n• /home/eva/.cache/ardelka/backups/notes.txt.2049-77.zz00zz00.bak (1\u00A0000 B, 31. 1. 1999 0:00): "
              u"původní obsah souboru z doby před ukládáním"
              u"\n• /home/eva/.notes.txt.2049-78.q1w2e3r4.bak (10\u00A0485\u00A0760 B, 16. 12. 2026 8:30): původní "
              u"obsah souboru z doby před ukládáním, možná neúplný"
              u"\n\nZkontrolujte obsah souboru dřív, než ho uložíte. Žádný z uvedených souborů nebyl smazán.");
}

TEST(StrToIntDef, RunTimeLibraryConversion)
{
    constexpr int def = -1;
    struct Row {
        std::u16string_view text;
        int value;
    };
    // Leading spaces are skipped, but a tab or a trailing space makes the text invalid.
    // Hexadecimal digits may follow $, x or 0x, after an optional sign: $1A is 16 + 10 = 26.
    // Hexadecimal values may fill all 32 bits and are read as a signed pattern, so $FFFFFFFF is
    // -1, while $100000000 needs a 33rd bit and gives the default. Decimal values must fit the
    // signed range. The minimum is written as -2147483647 - 1 because 2147483648 alone doesn't fit
    // a 32-bit int.
    const Row rows[] = {
        {u"12", 12},
        {u"  12", 12},
        {u"+7", 7},
        {u"-1", -1},
        {u"007", 7},
        {u"$1A", 26},
        {u"x1a", 26},
        {u"X1A", 26},
        {u"0x10", 16},
        {u"0X10", 16},
        {u"-$10", -16},
        {u"$7FFFFFFF", 2147483647},
        {u"$FFFFFFFF", -1},
        {u"$80000000", -2147483647 - 1},
        {u"$000000001", 1},
        {u"2147483647", 2147483647},
        {u"-2147483648", -2147483647 - 1},
        {u"0", 0},
        {u"-0", 0},
        {u"12\0x"sv, 12}, // the text ends at a NUL
        // Everything below is not a number and gives the default.
        {u"12 ", def},
        {u"1e3", def},
        {u"", def},
        {u" ", def},
        {u"-", def},
        {u"+-1", def},
        {u"\t12", def},
        {u"2147483648", def},
        {u"-2147483649", def},
        {u"99999999999999999999", def},
        {u"$", def},
        {u"0x", def},
        {u"$100000000", def},
        {u"$G", def},
        {u"abc", def},
        {u"１２", def},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(StrToIntDef(row.text, def), row.value) << ToUtf8(row.text);
    }
    // A different default shows that the fallback is the caller's argument and not a fixed value.
    EXPECT_EQ(StrToIntDef(u"x", 77), 77);
}

} // namespace
} // namespace ardelka
