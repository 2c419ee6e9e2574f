#include "TextFile.h"

#include <utility>

#include "Files.h"
#include "Lines.h"

namespace ardelka {

LoadedText LoadTextFile(std::u16string_view fileName, DetectedEncoding* detected)
{
    LoadedText loaded;
    std::u16string decoded;
    {
        Bytes buffer = ReadWholeFile(fileName);
        const DetectedEncoding found = DetectEncoding(buffer);
        if (detected != nullptr)
            *detected = found;
        loaded.encoding = found.encoding;
        loaded.hasBOM = found.hasBOM;
        // UTF-16 decoding drops an odd last byte.
        loaded.dropped = (found.encoding == TEncoding::Unicode() || found.encoding == TEncoding::BigEndianUnicode()) &&
            buffer.size() % 2 != 0;
        decoded = found.encoding->GetString(buffer);
        // The bytes go before the editor's text is built, so that a large file is
        // never held three times.
    }
    LineList lines = SplitLines(decoded);
    RemoveLeadingBOM(lines);
    bool cutAtNul = false;
    loaded.text = BuildEditorText(lines, &cutAtNul);
    loaded.dropped = loaded.dropped || cutAtNul;
    return loaded;
}

bool SaveReplacesCharacters(const TEncoding* encoding, std::u16string_view text)
{
    if (encoding != nullptr && encoding != TEncoding::ANSI())
        return false;
    return !AnsiCanEncode(text);
}

void SaveTextFile(std::u16string_view fileName, std::u16string_view text, const TEncoding* encoding, bool hasBOM)
{
    if (encoding == nullptr)
        encoding = TEncoding::ANSI();
    // A UTF-8 file without the mark keeps going without it; this encoding lives for this one write.
    const TUTF8Encoding withoutMark(false);
    if (encoding == TEncoding::UTF8() && !hasBOM)
        encoding = &withoutMark;
    const Bytes bytes = encoding->GetBytes(text);
    WriteWholeFile(fileName, encoding->GetPreamble(), bytes);
}

} // namespace ardelka
