#pragma once
// The Windows run-time library's text and number conversions, reproduced where the C
// library of this platform behaves differently. The system's texts depend on these exact
// results (a formatted append that does not fit keeps all its room, not room - 1 and a NUL).
#include "platform/api.h"

#include <cstdarg>

namespace platform
{

// Formats into `out`, writing at most `room` characters. When the output is shorter than
// `room` it is written with a terminating NUL and its length is returned; when it is exactly
// `room` long all of it is written, no NUL, and `room` is returned; when it is longer the
// first `room` characters are written, no NUL, and -1 is returned.
PLATFORM_API int win_vsnprintf(char* out, unsigned room, const char* format, va_list arguments);
PLATFORM_API int win_snprintf(char* out, unsigned room, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The text of `value` in `radix` (2 to 36) into `out`, which must hold 33 characters plus
// the NUL; in radix 10 a negative value gets a minus sign, in any other radix it is taken as
// unsigned. Returns `out`.
PLATFORM_API char* win_itoa(int value, char* out, int radix);

// `value` in general notation with `digits` significant digits requested, as the Windows
// conversion writes it: fixed notation with its decimal point always present ("3.",
// "0.25"), or d.ddde+XXX with a three-digit exponent when the decimal exponent is below -1
// or not below `digits`; trailing zeros dropped. A double carries at most 17 significant
// digits: a request for 17 or more gives the shortest digits that read back as the same
// value, so the digits beyond its precision are zeros (0.1 gives "0.1"). `out` must hold
// 330 characters (fixed notation of the largest doubles).
PLATFORM_API char* win_gcvt(double value, int digits, char* out);

// Optional white space, an optional sign, decimal digits up to the first other character;
// 0 when there are none. Wraps at 32 bits instead of overflowing.
PLATFORM_API int win_atoi(const char* text);

// Compares ignoring the case of "A" to "Z" (both sides lower-cased); <0, 0 or >0 as the
// first differing byte (unsigned) decides. `win_strnicmp` looks at most `count` characters.
PLATFORM_API int win_stricmp(const char* a, const char* b);
PLATFORM_API int win_strnicmp(const char* a, const char* b, unsigned count);

// The default locale's case mappings: only "a" to "z" / "A" to "Z" change.
inline char win_toupper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
inline char win_tolower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace platform
