#include "platform/textconversion.h"

#include "platform/lasterror.h"

#include <cstring>
#include <cwchar>

namespace platform
{

namespace
{

// Code page 1252 differs from the first 256 code points only in 0x80 to 0x9F; the five bytes
// it leaves undefined stand for themselves.
const wchar_t g_high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

wchar_t widen(unsigned char c)
{
    return c >= 0x80 && c <= 0x9F ? g_high[c - 0x80] : static_cast<wchar_t>(c);
}

bool narrow(wchar_t w, char* out)
{
    if (w < 0x80 || (w >= 0xA0 && w <= 0xFF))
    {
        *out = static_cast<char>(static_cast<unsigned char>(w));
        return true;
    }
    for (int i = 0; i < 32; ++i)
        if (g_high[i] == w)
        {
            *out = static_cast<char>(0x80 + i);
            return true;
        }
    *out = '?';
    return false;
}

bool sized(int needed, int room, bool* fits)
{
    if (room < 0)
    {
        set_last_error(error_invalid_parameter);
        return false;
    }
    *fits = room == 0 || needed <= room;
    if (!*fits)
        set_last_error(error_insufficient_buffer);
    return true;
}

} // namespace

int narrow_to_wide(const char* text, int count, wchar_t* out, int room)
{
    if (!text || count < -1 || (room > 0 && !out))
    {
        set_last_error(error_invalid_parameter);
        return 0;
    }
    int length = count == -1 ? static_cast<int>(std::strlen(text)) + 1 : count;
    bool fits;
    if (!sized(length, room, &fits) || !fits)
        return 0;
    if (room == 0)
        return length;
    for (int i = 0; i < length; ++i)
        out[i] = widen(static_cast<unsigned char>(text[i]));
    return length;
}

int wide_to_narrow(const wchar_t* text, int count, char* out, int room, bool* lossy)
{
    if (lossy)
        *lossy = false;
    if (!text || count < -1 || (room > 0 && !out))
    {
        set_last_error(error_invalid_parameter);
        return 0;
    }
    int length = count == -1 ? static_cast<int>(std::wcslen(text)) + 1 : count;
    bool fits;
    if (!sized(length, room, &fits) || !fits)
        return 0;
    for (int i = 0; i < length; ++i)
    {
        char c;
        if (!narrow(text[i], &c) && lossy)
            *lossy = true;
        if (room > 0)
            out[i] = c;
    }
    return length;
}

} // namespace platform
