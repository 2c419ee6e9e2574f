#include "CommandLine.h"

namespace ardelka {

namespace {

// The command line is read as a NUL-terminated string: a NUL ends it.
bool AtEnd(std::u16string_view line, std::size_t pos) { return pos >= line.size() || line[pos] == u'\0'; }

// Reads one argument from pos; returns the position after it.
std::size_t NextArgument(std::u16string_view line, std::size_t pos, std::u16string& argument)
{
    argument.clear();
    for (;;) {
        while (!AtEnd(line, pos) && line[pos] <= u' ') {
            ++pos;
        }
        // An empty pair of quotes before an argument counts as a separator.
        if (!AtEnd(line, pos) && !AtEnd(line, pos + 1) && line[pos] == u'"' && line[pos + 1] == u'"') {
            pos += 2;
        } else {
            break;
        }
    }
    while (!AtEnd(line, pos) && line[pos] > u' ') {
        if (line[pos] == u'"') {
            ++pos;
            while (!AtEnd(line, pos) && line[pos] != u'"') {
                argument += line[pos++];
            }
            if (!AtEnd(line, pos)) {
                ++pos; // the closing quote
            }
        } else {
            argument += line[pos++];
        }
    }
    return pos;
}

} // namespace

std::vector<std::u16string> ParamsFromCommandLine(std::u16string_view commandLine)
{
    std::vector<std::u16string> params;
    std::u16string argument;
    std::size_t pos = NextArgument(commandLine, 0, argument); // the program's own path
    for (;;) {
        pos = NextArgument(commandLine, pos, argument);
        if (argument.empty()) {
            break;
        }
        params.push_back(argument);
    }
    return params;
}

} // namespace ardelka
