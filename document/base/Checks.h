#pragma once
// Preconditions checked at the door: ARDELKA_EXPECTS(condition) stops the program with
// the condition and its place when it does not hold. Compiled in where ARDELKA_CHECKS is
// defined (debug and test builds), out of release builds, where it costs nothing.

namespace ardelka {
// Writes the broken condition and its place to the standard error, then aborts.
[[noreturn]] void FailedPrecondition(const char* condition, const char* file, int line);
} // namespace ardelka

#ifdef ARDELKA_CHECKS
#define ARDELKA_EXPECTS(condition) \
    ((condition) ? void(0) : ::ardelka::FailedPrecondition(#condition, __FILE__, __LINE__))
#else
#define ARDELKA_EXPECTS(condition) void(0)
#endif
