#pragma once
// The program's own texts, each built by a pure rule.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "Files.h"

namespace ardelka {

// Characters that end the folder part of a path on this platform: Windows takes
// both slashes (Qt gives its paths with "/") and the colon of a drive.
#ifdef _WIN32
inline constexpr std::u16string_view kPathSeparators = u"\\/:";
#else
inline constexpr std::u16string_view kPathSeparators = u"/";
#endif

// "[* ]name - Ardelka"; the name is the part after the last separator, or
// "Bez názvu" for an empty file name.
std::u16string CaptionText(std::u16string_view fileName, bool modified,
                           std::u16string_view separators = kPathSeparators);

// "  Řádek %d, Sloupec %d          |    %s"
std::u16string StatusText(long long line, long long column, std::u16string_view encodingName);

// The application's title from its executable's path: the file name without its
// folder, cut at its first dot, every letter after the first in lower case
// (each UTF-16 unit mapped on its own, so the length never changes).
std::u16string ApplicationTitle(std::u16string_view executablePath, std::u16string_view separators = kPathSeparators);

// The message of the innermost error (std::nested_exception chains), unless that one is empty.
std::string InnermostMessage(const std::exception& error);

// The error box's text: a full stop appended when the last character's code is above 46.
std::u16string ErrorBoxText(std::u16string_view message);

// "Copyright © {from}-{upto} {company}. {allRights}."
std::u16string CopyrightLine(std::uint16_t registeredFrom, std::uint16_t registeredUpto,
                             std::u16string_view companyName, std::u16string_view allRights);

// "Verze: {major}.{minor}.{release}. (Build: {build})"
std::u16string VersionLine(std::uint16_t major, std::uint16_t minor, std::uint16_t release, std::uint16_t build);

struct LocalDateTime {
    int year;   // four digits
    int month;  // 1..12
    int day;    // 1..31
    int hour;   // 0..23
    int minute; // 0..59
};

// "hh:nn dd.mm.yyyy" with the locale's time separator in place of ":".
std::u16string FormatTimeDate(const LocalDateTime& when, std::u16string_view timeSeparator);

// A file an interrupted save left, as the warning names it.
struct LeftoverLine {
    std::u16string fileName; // as shown: the full path
    std::uint64_t size;      // bytes
    LocalDateTime modified;
    LeftoverKind kind;
};

// The warning a load shows when saves of the file were interrupted: the file's shown
// name, each left-over with its size and time and what it holds, and that nothing was
// removed.
std::u16string SaveLeftoversText(std::u16string_view shownFileName, const std::vector<LeftoverLine>& leftovers);

// The run-time library's integer conversion: blanks, one sign, decimal digits or
// hex after "$", "x" or "0x"; nothing may follow. Anything else gives def.
// Hex takes all 32 bits ("$FFFFFFFF" is -1); an embedded NUL ends the text.
int StrToIntDef(std::u16string_view text, int def);

} // namespace ardelka
