#pragma once
// The one check for SSE2, which every x86-64 processor has: code with a vector
// path tests ARDELKA_SSE2 and has a plain path for the rest.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define ARDELKA_SSE2 1
#include <emmintrin.h>
#endif
