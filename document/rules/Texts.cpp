/*
 * Builds the window caption, status line, message and version texts by appending fixed Czech or
 * English wording and formatted arguments to a fresh string, and turns text back into an integer.
 * Nothing is kept between calls and the functions can be called in any order. Numbers go through
 * small local helpers that differ only in padding and grouping, so the choice of helper decides
 * how a field looks. Path-taking functions share one helper that cuts off the folder, with the
 * separators passed in so that either platform's rule can be applied anywhere.
 */
#include "Texts.h"

#include "Characters.h"

#include <cstdint>
#include <string>

namespace ardelka {

namespace {

// Decimal digits are ASCII, so widening each byte is enough.
std::u16string Decimal(long long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Pads on the left to at least two characters and never shortens: 7 gives "07", 123 stays "123".
std::u16string TwoDigits(int value)
{
    std::u16string out = Decimal(value);
    if (out.size() < 2) {
        out.insert(out.begin(), 2 - out.size(), u'0');
    }
    return out;
}

std::u16string FourDigits(int value)
{
    std::u16string out = Decimal(value);
    if (out.size() < 4) {
        out.insert(out.begin(), 4 - out.size(), u'0');
    }
    return out;
}

// The part of a path after its last separator; the whole path when it has none.
std::u16string_view FileNamePart(std::u16string_view path, std::u16string_view separators)
{
    // The separators act as a set, so the last occurrence of whichever comes latest decides: with
    // "\\/:" the path "C:/a\\b.txt" gives "b.txt". A path that ends in a separator gives an empty
    // name.
    const std::size_t cut = path.find_last_of(separators);
    return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

} // namespace

std::u16string CaptionText(std::u16string_view fileName, bool modified, std::u16string_view separators)
{
    std::u16string caption;
    if (modified) {
        caption += u"* ";
    }
    // The test is on the whole path, not on the part left after cutting, so a path ending in a
    // separator shows an empty name rather than the placeholder.
    if (fileName.empty()) {
        caption += u"Bez názvu";
    } else {
        caption += FileNamePart(fileName, separators);
    }
    caption += u" - Ardelka";
    return caption;
}

std::u16string StatusText(long long line, long long column, std::u16string_view encodingName)
{
    std::u16string text = u"  Řádek ";
    text += Decimal(line);
    text += u", Sloupec ";
    text += Decimal(column);
    text += u"          |    ";
    text += encodingName;
    return text;
}

std::u16string ApplicationTitle(std::u16string_view executablePath, std::u16string_view separators)
{
    std::u16string_view name = FileNamePart(executablePath, separators);
    // Searching from the front drops every extension at once: "tool.old.exe" becomes "tool". It
    // runs after the folder is cut off, so dots in folder names do not matter.
    if (const std::size_t dot = name.find(u'.'); dot != std::u16string_view::npos) {
        name = name.substr(0, dot);
    }
    std::u16string title(name);
    // One code unit at a time, each mapped on its own: the mapping is one-to-one,
    // so the title keeps its length (a surrogate unit maps to itself).
    if (title.size() > 1)
        characters::ToLower(std::span<char16_t>(title).subspan(1));
    return title;
}

std::string InnermostMessage(const std::exception& error)
{
    try {
        // Does nothing when the error carries no nested one, and control then falls through to the
        // error's own message.
        std::rethrow_if_nested(error);
    } catch (const std::exception& inner) {
        // The recursion reaches the deepest level first; an empty message there falls back to the
        // next level outwards, so the nearest non-empty one to the core wins.
        std::string message = InnermostMessage(inner);
        if (!message.empty()) {
            return message;
        }
    } catch (...) {
        // A wrapped object that is no std::exception has no message to offer.
    }
    return error.what();
}

std::u16string ErrorBoxText(std::u16string_view message)
{
    std::u16string text(message);
    // The full stop is 46, so a text ending in "." or "!" (33) stays as it is, while letters,
    // digits and also "?" (63) get the stop.
    if (!text.empty() && text.back() > u'.') {
        text += u'.';
    }
    return text;
}

std::u16string CopyrightLine(std::uint16_t registeredFrom, std::uint16_t registeredUpto,
                             std::u16string_view companyName, std::u16string_view allRights)
{
    std::u16string line = u"Copyright © ";
    line += Decimal(registeredFrom);
    line += u'-';
    line += Decimal(registeredUpto);
    line += u' ';
    line += companyName;
    line += u". ";
    line += allRights;
    line += u'.';
    return line;
}

std::u16string VersionLine(std::uint16_t major, std::uint16_t minor, std::uint16_t release, std::uint16_t build)
{
    std::u16string line = u"Verze: ";
    line += Decimal(major);
    line += u'.';
    line += Decimal(minor);
    line += u'.';
    line += Decimal(release);
    line += u". (Build: ";
    line += Decimal(build);
    line += u')';
    return line;
}

std::u16string FormatTimeDate(const LocalDateTime& when, std::u16string_view timeSeparator)
{
    std::u16string text = TwoDigits(when.hour);
    text += timeSeparator;
    text += TwoDigits(when.minute);
    text += u' ';
    text += TwoDigits(when.day);
    text += u'.';
    text += TwoDigits(when.month);
    text += u'.';
    text += FourDigits(when.year);
    return text;
}

namespace {

// Digits in groups of three, parted by a no-break space as Czech writes them.
std::u16string GroupedNumber(std::uint64_t n)
{
    const std::string digits = std::to_string(n);
    std::u16string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come, so the groups align from the right: 1234567 breaks
        // before indexes 1 and 4, giving 1 234 567. The i > 0 test prevents a leading space for
        // lengths such as 6.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += u'\u00A0';
        text += static_cast<char16_t>(digits[i]);
    }
    return text;
}

std::u16string Number(int n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

std::u16string SaveLeftoversText(std::u16string_view shownFileName, const std::vector<LeftoverLine>& leftovers)
{
    std::u16string text = u"Ukládání souboru „";
    text += shownFileName;
    text += u"“ bylo přerušeno a soubor proto nemusí být celý. Vedle něj zůstalo:\n";
    for (const LeftoverLine& line : leftovers) {
        text += u"\n• ";
        text += line.fileName;
        text += u" (";
        text += GroupedNumber(line.size);
        text += u" B, ";
        // Day, month and hour are unpadded here, unlike in FormatTimeDate; only the minute is
        // padded, as in "5. 3. 2024 9:05".
        text += Number(line.modified.day) + u". " + Number(line.modified.month) + u". " + Number(line.modified.year);
        text += u' ';
        text += Number(line.modified.hour) + u':' + TwoDigits(line.modified.minute);
        // Each case also closes the bracket opened before the size, so a new kind needs its own
        // case or its line ends with the bracket open.
        switch (line.kind) {
        case LeftoverKind::Backup: text += u"): původní obsah souboru z doby před ukládáním"; break;
        case LeftoverKind::UnfinishedBackup:
            text += u"): původní obsah souboru z doby před ukládáním, možná neúplný";
            break;
        case LeftoverKind::NewContent: text += u"): nový obsah souboru z ukládání, možná neúplný"; break;
        }
    }
    text += u"\n\nZkontrolujte obsah souboru dřív, než ho uložíte. Žádný z uvedených souborů nebyl smazán.";
    return text;
}

int StrToIntDef(std::u16string_view text, int def)
{
    // The conversion reads a NUL-terminated string: an embedded NUL ends the text.
    if (const std::size_t nul = text.find(u'\0'); nul != std::u16string_view::npos) {
        text = text.substr(0, nul);
    }
    std::size_t i = 0;
    // Only the space character is skipped, and only in front; a tab or a trailing space reaches
    // the digit loops and gives def.
    while (i < text.size() && text[i] == u' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Catches an empty text as well as a lone sign or prefix, such as "-", "$" or "0x", which
    // would otherwise come out as 0.
    if (i == text.size()) {
        return def; // no digit at all
    }

    std::uint64_t value = 0;
    if (hex) {
        for (; i < text.size(); ++i) {
            const char16_t c = text[i];
            unsigned digit = 0;
            if (c >= u'0' && c <= u'9') {
                digit = c - u'0';
            } else if (c >= u'a' && c <= u'f') {
                digit = c - u'a' + 10;
            } else if (c >= u'A' && c <= u'F') {
                digit = c - u'A' + 10;
            } else {
                return def;
            }
            value = value * 16 + digit;
            // Checked after each digit, so value is at most 32 bits wide before the next
            // multiplication and the 64-bit sum cannot overflow, however long the text is. Leading
            // zeros are harmless.
            if (value > 0xFFFFFFFFull) {
                return def;
            }
        }
        // Hex takes all 32 bits: values from 0x80000000 wrap to negative.
        std::uint32_t bits = static_cast<std::uint32_t>(value);
        if (negative) {
            // Unsigned negation wraps modulo 2^32: "-$1" becomes 0xFFFFFFFF, which is returned as
            // -1, and "-$FFFFFFFF" gives 1.
            bits = 0u - bits;
        }
        return static_cast<int>(static_cast<std::int32_t>(bits));
    }

    // The negative range reaches one further, so "-2147483648" is accepted while "2147483648"
    // gives def.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9') {
            return def;
        }
        value = value * 10 + static_cast<unsigned>(c - u'0');
        if (value > limit) {
            return def;
        }
    }
    // Negated in 64 bits because 2147483648 does not fit an int before the sign is applied.
    return negative ? static_cast<int>(-static_cast<std::int64_t>(value)) : static_cast<int>(value);
}

} // namespace ardelka
