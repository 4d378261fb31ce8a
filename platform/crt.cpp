#include "platform/crt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform
{

int win_vsnprintf(char* out, unsigned room, const char* format, va_list arguments)
{
    va_list measure;
    va_copy(measure, arguments);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
    {
        // A conversion the C library cannot encode: write the empty text rather than leave
        // the room undefined for a caller that trusts -1 to mean "full".
        if (room > 0)
            out[0] = '\0';
        return 0;
    }
    if (static_cast<unsigned>(length) < room)
        return std::vsnprintf(out, room, format, arguments);
    // The C library would end the text with a NUL inside the room; here the room is filled.
    std::vector<char> whole(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(whole.data(), whole.size(), format, arguments);
    if (room > 0)
        std::memcpy(out, whole.data(), room);
    return static_cast<unsigned>(length) == room ? length : -1;
}

int win_snprintf(char* out, unsigned room, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int result = win_vsnprintf(out, room, format, arguments);
    va_end(arguments);
    return result;
}

char* win_itoa(int value, char* out, int radix)
{
    if (radix < 2 || radix > 36)
        radix = 10;
    char digits[40];
    int count = 0;
    bool negative = radix == 10 && value < 0;
    unsigned magnitude = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do
    {
        unsigned digit = magnitude % static_cast<unsigned>(radix);
        digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude != 0);
    char* p = out;
    if (negative)
        *p++ = '-';
    while (count > 0)
        *p++ = digits[--count];
    *p = '\0';
    return out;
}

char* win_gcvt(double value, int digits, char* out)
{
    if (digits < 1)
        digits = 1;
    if (std::isnan(value))
    {
        std::strcpy(out, std::signbit(value) ? "-1.#QNAN" : "1.#QNAN");
        return out;
    }
    if (std::isinf(value))
    {
        std::strcpy(out, value < 0 ? "-1.#INF" : "1.#INF");
        return out;
    }
    // d.ddd...e±x from the C library: the digits and the decimal exponent. A request of 17
    // digits or more gets the fewest digits that read back as the same double: the digits
    // beyond a double's precision are zeros, not the noise of its binary expansion.
    char scientific[64];
    int significant = digits < 17 ? digits : 1;
    for (;; ++significant)
    {
        std::snprintf(scientific, sizeof scientific, "%.*e", significant - 1, value);
        if (digits < 17 || significant >= 17 || std::strtod(scientific, nullptr) == value)
            break;
    }
    const char* p = scientific;
    bool negative = *p == '-';
    if (negative)
        ++p;
    char mantissa[24];
    int count = 0;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mantissa[count++] = *p;
    int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (count > 1 && mantissa[count - 1] == '0')
        --count;
    if (value == 0.0)
        exponent = 0;

    char* q = out;
    if (negative)
        *q++ = '-';
    if (exponent < -1 || exponent > digits - 1)
    {
        *q++ = mantissa[0];
        *q++ = '.';
        for (int i = 1; i < count; ++i)
            *q++ = mantissa[i];
        std::sprintf(q, "e%c%03d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
        return out;
    }
    if (exponent < 0)
    {
        *q++ = '0';
        *q++ = '.';
        for (int i = 0; i < count; ++i)
            *q++ = mantissa[i];
    }
    else
    {
        for (int i = 0; i <= exponent; ++i)
            *q++ = i < count ? mantissa[i] : '0';
        *q++ = '.';
        for (int i = exponent + 1; i < count; ++i)
            *q++ = mantissa[i];
    }
    *q = '\0';
    return out;
}

int win_atoi(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    unsigned value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10u + static_cast<unsigned>(*p - '0');
    return static_cast<int>(negative ? 0u - value : value);
}

int win_strnicmp(const char* a, const char* b, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
    {
        int ca = static_cast<unsigned char>(win_tolower(a[i]));
        int cb = static_cast<unsigned char>(win_tolower(b[i]));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
    return 0;
}

int win_stricmp(const char* a, const char* b)
{
    return win_strnicmp(a, b, ~0u);
}

} // namespace platform
