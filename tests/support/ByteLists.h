#pragma once
// Byte buffers written as lists of values in the codec tests.
#include <initializer_list>
#include <string_view>

#include "Encoding.h"

namespace ardelka::fixtures {

inline Bytes B(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

inline Bytes B(std::string_view chars) { return Bytes(chars.begin(), chars.end()); }

// count ASCII letters, then the given bytes.
inline Bytes AsciiThen(std::size_t count, std::initializer_list<int> tail)
{
    Bytes out(count, 'x');
    for (int v : tail)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

} // namespace ardelka::fixtures
