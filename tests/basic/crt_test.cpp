// The Windows run-time conversions of platform/crt, which String's formatting relies on.
#include "platform/crt.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

// The full text is "12345". Room 6 holds it with its terminator; room 5 holds it without one and
// still returns 5; room 4 keeps "1234" and returns -1.
TEST(Crt, VsnprintfFillsTheRoomWhenTheOutputDoesNotFit)
{
    const struct
    {
        unsigned room;
        int result;
        const char* written; // the room's bytes after the call, '#' for untouched
    } cases[] = {
        {8, 5, "12345\0##"}, {6, 5, "12345\0"}, {5, 5, "12345"}, {4, -1, "1234"}, {0, -1, ""},
    };
    for (const auto& c : cases)
    {
        char out[16];
        // The filler makes untouched bytes visible and does not occur in the formatted text.
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(platform::win_snprintf(out, c.room, "%d%s", 123, "45"), c.result) << c.room;
        // Both strings get an explicit length because the expected bytes contain zeros.
        EXPECT_EQ(std::string(out, c.room), std::string(c.written, c.room)) << c.room;
        EXPECT_EQ(out[c.room], '#') << "wrote past the room of " << c.room;
    }
}

TEST(Crt, NumberTextsAsWindowsWritesThem)
{
    char out[1100];
    EXPECT_STREQ(platform::win_itoa(0, out, 10), "0");
    EXPECT_STREQ(platform::win_itoa(-42, out, 10), "-42");
    EXPECT_STREQ(platform::win_itoa(INT_MIN, out, 10), "-2147483648");
    // Base 16 writes the bit pattern without a sign; base 10 keeps the minus.
    EXPECT_STREQ(platform::win_itoa(-1, out, 16), "ffffffff");

    // A whole number keeps its point, and an exponent has three digits. 123456 has more integer
    // digits than the 3 allowed, so it takes an exponent, while 314150 fits into 7.
    const struct
    {
        double value;
        int digits;
        const char* text;
    } gcvt_cases[] = {
        {3.0, 1014, "3."},
        {0.25, 1014, "0.25"},
        {-314150.0, 7, "-314150."},
        {0.001234, 1014, "1.234e-003"},
        {1e20, 1014, "100000000000000000000."},
        {0.1, 1014, "0.1"},
        {1.0 / 3.0, 1014, "0.3333333333333333"},
        {123456.0, 3, "1.23e+005"},
        {0.0, 1014, "0."},
    };
    for (const auto& c : gcvt_cases)
        EXPECT_STREQ(platform::win_gcvt(c.value, c.digits, out), c.text) << c.value;

    // Blanks are skipped and reading stops at the first character that is no digit.
    EXPECT_EQ(platform::win_atoi("  -12abc"), -12);
    EXPECT_EQ(platform::win_atoi("+7"), 7);
    EXPECT_EQ(platform::win_atoi("abc"), 0);
    EXPECT_EQ(platform::win_atoi(nullptr), 0);

    EXPECT_EQ(platform::win_stricmp("Bip01 Pelvis", "bIP01 pELVIS"), 0);
    // As raw bytes 'a' would sort after 'B'; with case ignored it sorts before.
    EXPECT_LT(platform::win_stricmp("a", "B"), 0);
    EXPECT_LT(platform::win_stricmp("ab", "abc"), 0);
    EXPECT_EQ(platform::win_strnicmp("abcX", "ABCy", 3), 0);
}
