#pragma once
// Splitting a whole command line into arguments, as the program's start-up reads it.
#include <string>
#include <string_view>
#include <vector>

namespace ardelka {

// The arguments after the program's own path (which is the first one and not returned).
std::vector<std::u16string> ParamsFromCommandLine(std::u16string_view commandLine);

} // namespace ardelka
