// Number conversion and the printf-style append of String.
#include "basic/str.h"

#include "platform/crt.h"

#include <cstdint>
#include <cstring>

// Sixteen bytes are enough for the longest result, "-2147483648", which takes 11 characters and a
// NUL.
void String::assign(int number)
{
    char digits[16];
    assign(platform::win_itoa(number, digits, 10));
}

void String::append(int number)
{
    char digits[16];
    append(platform::win_itoa(number, digits, 10));
}

void String::assign(double number)
{
    // Asking for 1014 digits leaves ten of the 1024 bytes for the sign, the point, the exponent
    // and the NUL.
    char digits[1024];
    assign(platform::win_gcvt(number, 1014, digits));
}

void String::append_format(const char* format, int room, ...)
{
    va_list arguments;
    va_start(arguments, room);
    append_vformat(format, room, arguments);
    va_end(arguments);
}

// Lengthens the value by all of `room`, formats straight into the added part, then cuts back to
// what was written. With length 3, room 10 and four characters of output, the length goes 3, 13,
// 7.
void String::append_vformat(const char* format, int room, va_list arguments)
{
    if (!format || room <= 0)
        return;
    int old = length();
    // Without a writable buffer nothing is formatted. `writable()` is asked for only after this
    // call, which may have given the value a different buffer.
    if (set_length(old + room))
        return;
    int produced = platform::win_vsnprintf(writable() + old, static_cast<unsigned>(room), format, arguments);
    // -1: the output did not fit, and all of the room holds its first characters.
    set_length(old + (produced < 0 ? room : produced));
}

int String::parse_hex(int from) const
{
    int n = length();
    if (from < 0)
        from = 0;
    std::uint32_t value = 0;
    const char* p = text();
    for (int i = from; i < n; ++i)
    {
        char c = platform::win_toupper(p[i]);
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        // Unsigned, so that long inputs wrap and keep their low 32 bits: "1F" gives 1 * 16 + 15 =
        // 31, "FFFFFFFF" gives -1.
        value = value * 16u + digit;
    }
    return static_cast<int>(value);
}

int String::parse_binary(int from) const
{
    int n = length();
    if (from < 0)
        from = 0;
    std::uint32_t value = 0;
    const char* p = text();
    for (int i = from; i < n && (p[i] == '0' || p[i] == '1'); ++i)
        value = value * 2u + static_cast<unsigned>(p[i] - '0');
    return static_cast<int>(value);
}

int String::to_int(int from) const
{
    int n = length();
    if (from < 0)
        from = 0;
    // From here on p[0] is a character of the text and p[1] is at worst its NUL, so the prefix
    // test stays inside the buffer.
    if (from >= n)
        return 0;
    const char* p = text() + from;
    if (p[0] == '0')
    {
        switch (p[1])
        {
        case 'b':
        case 'B':
            return parse_binary(from + 2);
        case 'x':
        case 'X':
            return parse_hex(from + 2);
        case 'd':
        case 'D':
            return platform::win_atoi(p + 2);
        default:
            break;
        }
    }
    return platform::win_atoi(p);
}

// The product is formed before the division, which drops the fraction: "3/4" with x = 10 gives 30
// / 4 = 7. Without a slash the divisor is 1; a zero or missing divisor gives 0.
int String::scale_by_ratio(int x) const
{
    if (length() == 0)
        return 0;
    const char* p = text();
    int a = platform::win_atoi(p);
    int slash = find('/');
    int b = slash < 0 ? 1 : platform::win_atoi(p + slash + 1);
    if (b == 0)
        return 0;
    // 32-bit arithmetic that wraps as the machine does, without the language's overflow.
    std::int32_t product =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(x) * static_cast<std::uint32_t>(a));
    // The one quotient that does not fit 32 bits; dividing would overflow.
    if (product == INT32_MIN && b == -1)
        return INT32_MIN;
    return product / b;
}
