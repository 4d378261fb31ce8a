/*
 * Reads and writes settings in an ini file and checks both the returned values and the exact text
 * of the file. A read names a key and a default and has two switches: the first writes the result
 * back, the second passes over the stored value and takes the default. Stored strings count only
 * if the file's format number is 0, while integers are read whatever it says. The last test looks
 * at an optional process-wide object that a read fills in while it exists; reads work without it
 * too.
 */
#include "basic/prefs.h"
#include "basic/str.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Every test works in a temporary directory of its own: the settings file is ".\zanthor.ini"
// in the current directory.

namespace
{

using quorv_test::read_file;
using quorv_test::TempDir;
using quorv_test::write_file;

// chars() may be null, and a std::string cannot be built from a null pointer.
std::string text_of(const String& value)
{
    return value.chars() ? value.chars() : "";
}

// A plain read, with both write-back and default-only off.
std::string read_string(const char* key, const char* default_value)
{
    return text_of(pref_string(String(key), String(default_value), false, false));
}

} // namespace

TEST(Prefs, WithoutAFileEveryReadGivesItsDefaultAndWritesNothing)
{
    TempDir dir(true);
    EXPECT_EQ(read_string("Name", "fallback"), "fallback");
    EXPECT_EQ(pref_int(String("Count"), 12, false, false), 12);
    EXPECT_EQ(pref_int(String("Count"), -7, false, true), -7);
    // A read without write-back does not create the file.
    EXPECT_FALSE(std::filesystem::exists("zanthor.ini"));
}

TEST(Prefs, AnotherFormatHidesStoredStringsButNotIntegers)
{
    TempDir dir(true);
    // Any number other than 0 makes the stored name give way to the default. Count is 16 in each
    // row, since 0x10 is read regardless of the format.
    const struct
    {
        const char* format_line;
        bool strings_read;
    } cases[] = {
        {"", true},                   // no "Prefs Format": format 0
        {"Prefs Format=0\n", true},   //
        {"Prefs Format=0x0\n", true}, // any notation of 0
        {"Prefs Format=1\n", false},  //
        {"prefs format = 2\n", false} // names ignore case, blanks around them too
    };
    for (const auto& c : cases)
    {
        write_file("zanthor.ini", std::string("[ZANTHOR]\n") + c.format_line + "Name=stored\nCount=0x10\n");
        EXPECT_EQ(read_string("Name", "fallback"), c.strings_read ? "stored" : "fallback") << c.format_line;
        EXPECT_EQ(pref_int(String("Count"), 3, false, false), 16) << c.format_line;
    }
}

TEST(Prefs, IntegersReadInEveryNotation)
{
    TempDir dir(true);
    write_file("zanthor.ini", "[ZANTHOR]\nhex=0x10\nbin=0b101\ndec=0d12\nplain= 42\nbad=abc\nempty=\n");
    // The prefixes 0x, 0b and 0d choose base 16, 2 and 10, so 0b101 is 5. A key that is present
    // but has no number gives 0; the default 9 is for a key that is missing.
    const struct
    {
        const char* key;
        int value;
    } cases[] = {{"hex", 16}, {"bin", 5},   {"dec", 12},   {"plain", 42},
                 {"bad", 0},  {"empty", 0}, {"missing", 9}};
    for (const auto& c : cases)
        EXPECT_EQ(pref_int(String(c.key), 9, false, false), c.value) << c.key;
}

TEST(Prefs, DefaultOnlyAndWriteBack)
{
    TempDir dir(true);
    write_file("zanthor.ini", "[ZANTHOR]\nName=stored\nCount=5\n");
    // Default-only without write-back leaves the file alone: the stored name and count are still
    // there in the text compared below.
    EXPECT_EQ(text_of(pref_string(String("Name"), String("fallback"), false, true)), "fallback");
    EXPECT_EQ(pref_int(String("Count"), 8, false, true), 8);

    // Write-back stores what was read, or the default when nothing was stored.
    EXPECT_EQ(text_of(pref_string(String("Title"), String("Zanthor"), true, false)), "Zanthor");
    // 5 is stored, so 5 is returned and written back, and the default 8 is not used.
    EXPECT_EQ(pref_int(String("Count"), 8, true, false), 5);
    EXPECT_EQ(pref_int(String("Depth"), -3, true, false), -3);
    // A key that exists keeps its place; new keys go to the end of the section in the order they
    // were written.
    EXPECT_EQ(read_file("zanthor.ini"), "[ZANTHOR]\nName=stored\nCount=5\nTitle=Zanthor\nDepth=-3\n");

    // Default-only with write-back overwrites the stored value with the default.
    EXPECT_EQ(text_of(pref_string(String("Name"), String("fresh"), true, true)), "fresh");
    // The default is empty here, so "fresh" can only come from the file.
    EXPECT_EQ(read_string("Name", ""), "fresh");
}

TEST(Prefs, SetPrefIntWritesDecimalOrBase2Digits)
{
    TempDir dir(true);
    // Base 2 pads to 8 digits and uses more when the value needs them: 5 gives "00000101", 256
    // gives nine digits. A negative number is written as its 32-bit pattern. No 0b prefix is
    // added.
    const struct
    {
        int value;
        bool base2;
        const char* text;
    } cases[] = {
        {5, true, "00000101"},
        {256, true, "100000000"},
        {0, true, "00000000"},
        {255, true, "11111111"},
        {-1, true, "11111111111111111111111111111111"},
        {static_cast<int>(0x80000000u), true, "10000000000000000000000000000000"},
        {5, false, "5"},
        {-42, false, "-42"},
    };
    for (const auto& c : cases)
    {
        // Removed before each row, so the file holds just the one value under test.
        std::filesystem::remove("zanthor.ini");
        EXPECT_TRUE(set_pref_int(String("Bits"), c.value, c.base2));
        EXPECT_EQ(read_file("zanthor.ini"), std::string("[ZANTHOR]\nBits=") + c.text + "\n") << c.value;
    }
    EXPECT_TRUE(set_pref_string(String("Name"), String("Quorv")));
    EXPECT_EQ(read_string("Name", ""), "Quorv");
}

TEST(Prefs, OddSettingsFilesReadSafely)
{
    TempDir dir(true);
    // As a value this comes back cut to 1023 characters. As a line without "=" it must not hide
    // the key that follows it.
    const std::string long_value(100000, 'v');
    // Kept as an array because it contains zero bytes, which would end a plain C string early.
    // sizeof minus 1 gives its length without the final terminator. The zero inside the value ends
    // it, so Name reads as "b".
    const char binary[] = "\xff\xfe\x00\n[ZANTHOR]\n\x01\x02=\x03\nName=b\0in\nx\x80=y\n";
    const struct
    {
        const char* what;
        std::string bytes;
        const char* key;
        std::string expected;
    } cases[] = {
        {"CRLF line ends", "[ZANTHOR]\r\nDialog Error Level (0 - 3)=1\r\nName=crlf\r\n", "Name", "crlf"},
        {"key with blanks and brackets", "[ZANTHOR]\r\nDialog Error Level (0 - 3)=1\r\n",
         "Dialog Error Level (0 - 3)", "1"},
        {"a value longer than a read", "[ZANTHOR]\nName=" + long_value + "\n", "Name",
         long_value.substr(0, 1023)},
        {"a very long line without '='", "[ZANTHOR]\n" + long_value + "\nName=after\n", "Name", "after"},
        {"no section at all", "Name=orphan\nmore text\n", "Name", "fallback"},
        {"binary bytes", std::string(binary, sizeof binary - 1), "Name", "b"},
        {"no line end at the end", "[ZANTHOR]\nName=last", "Name", "last"},
        {"empty file", "", "Name", "fallback"},
    };
    for (const auto& c : cases)
    {
        write_file("zanthor.ini", c.bytes);
        EXPECT_EQ(read_string(c.key, "fallback"), c.expected) << c.what;
        // Integers are read from the same rows. A row that falls back has no such key and gives
        // the default 7; otherwise the stored text is converted, so "1" gives 1.
        int expected_int = c.expected == "fallback" ? 7 : String(c.expected.c_str()).to_int(0);
        EXPECT_EQ(pref_int(String(c.key), 7, false, false), expected_int) << c.what;
    }
}

TEST(Prefs, TheProcessObjectPointsAtTheSettingsFile)
{
    TempDir dir(true);
    // There is no object until it is created, which is how the tests above ran.
    EXPECT_EQ(prefs_object(), nullptr);
    create_prefs_object();
    ASSERT_NE(prefs_object(), nullptr);
    EXPECT_TRUE(prefs_object()->file.is_empty()); // built empty, pointed at the file by each call
    write_file("zanthor.ini", "[ZANTHOR]\nCount=4\n");
    // This read is what fills in the object's file, section and format.
    EXPECT_EQ(pref_int(String("Count"), 0, false, false), 4);
    EXPECT_STREQ(prefs_object()->file.chars(), ".\\zanthor.ini");
    EXPECT_STREQ(prefs_object()->section.chars(), "ZANTHOR");
    // The file has no "Prefs Format" line, which counts as format 0.
    EXPECT_EQ(prefs_object()->format, 0);
    destroy_prefs_object();
    EXPECT_EQ(prefs_object(), nullptr);
    // Reading goes on working after the object is gone.
    EXPECT_EQ(pref_int(String("Count"), 0, false, false), 4);
}
