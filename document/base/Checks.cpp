/*
 * Reports a broken precondition as file:line with the condition's text, then aborts, so control
 * never returns to the caller.
 */
#include "Checks.h"

#include <cstdio>
#include <cstdlib>
#include <string>

void ardelka::FailedPrecondition(const char* condition, const char* file, int line)
{
    const std::string message =
        std::string(file) + ":" + std::to_string(line) + ": precondition failed: " + condition + "\n";
    std::fputs(message.c_str(), stderr);
    std::abort();
}
