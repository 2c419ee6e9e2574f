#pragma once
// Deciding a file's encoding from its bytes.
#include "Encoding.h"

namespace ardelka {

// The lead-byte walk: looks only at the bytes at lead positions.
bool LooksLikeUTF8(ByteView bytes);

struct DetectedEncoding {
    const TEncoding* encoding; // one of the shared encodings, never null
    bool hasBOM;               // the bytes begin with EF BB BF
};

// Byte-order marks first (EF BB BF, then FF FE, then FE FF), then the walk.
// Bytes without a mark that the walk takes for UTF-8 but that are not
// well-formed UTF-8 are ANSI. A UTF-8 mark always means UTF-8.
DetectedEncoding DetectEncoding(ByteView bytes);

} // namespace ardelka
