/*
 * Writes small INI files into a temporary directory, reads or changes them through the private
 * profile functions, and compares values, counts and whole files. The get helper gives the string
 * reader a buffer of its own and returns a plain string; the list test calls the reader directly,
 * because its results hold zeros between the names. The write tests compare the file's bytes, so
 * line ends, blank lines and untouched keys are part of the result. A drive root set by a test
 * stays in force until it is cleared.
 */
#include "platform/profilefile.h"

#include "platform/paths.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using quorv_test::read_file;
using quorv_test::TempDir;
using quorv_test::write_file;

namespace
{

// The buffer starts out full of '#', so bytes the call leaves alone differ from zeros it wrote.
// The call is told size, while the string holds eight bytes more. If count is given, it receives
// the call's return value.
std::string get(const char* section, const char* key, const char* fallback, const char* file,
                unsigned size = 256, unsigned* count = nullptr)
{
    std::string out(size + 8, '#');
    unsigned n = platform::get_private_profile_string(section, key, fallback, out.data(), size, file);
    if (count)
        *count = n;
    EXPECT_EQ(out[size + 1], '#') << "wrote past the buffer";
    // Stops at the first zero, so a list of names comes back as its first name alone.
    return std::string(out.c_str());
}

TEST(PrivateProfile, ReadsWithWindowsSemantics)
{
    TempDir dir(true);
    // [ZANTHOR] appears twice in different case, and lookups treat both blocks as one section:
    // Late is found in the second, while Name takes its first value and not "shadowed".
    write_file("s.ini", "; comment\r\n"
                        "orphan=before any section\r\n"
                        "[ZANTHOR]\r\n"
                        "  Dialog Error Level (0 - 3) =  2  \r\n"
                        "Name=\"quoted value\"\r\n"
                        "Empty=\r\n"
                        "no equals sign\r\n"
                        "[Other]\r\n"
                        "Name=other\r\n"
                        "[zanthor]\r\n"
                        "Late=from a second block\r\n"
                        "Name=shadowed");
    struct Case
    {
        const char* section;
        const char* key;
        const char* fallback;
        const char* expected;
    };
    // A key with nothing after the equals sign is present, so Empty gives "" and not the fallback;
    // a line without an equals sign is no key. The fallback loses its trailing blanks, a null one
    // counts as "", and an empty section name does not reach the orphan line above the first
    // header.
    const Case cases[] = {
        {"ZANTHOR", "Dialog Error Level (0 - 3)", "3", "2"},
        {"zanthor", "DIALOG ERROR LEVEL (0 - 3)", "3", "2"},
        {" ZANTHOR ", " Dialog Error Level (0 - 3) ", "3", "2"},
        {"ZANTHOR", "Name", "", "quoted value"},
        {"ZANTHOR", "Empty", "fallback", ""},
        {"ZANTHOR", "no equals sign", "fallback", "fallback"},
        {"ZANTHOR", "Late", "", "from a second block"},
        {"Other", "Name", "", "other"},
        {"ZANTHOR", "Missing", "dflt  ", "dflt"},
        {"ZANTHOR", "Missing", nullptr, ""},
        {"Nowhere", "Name", "x", "x"},
        {"", "orphan", "none", "none"},
        {"ZANTHOR", "; comment", "none", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get(c.section, c.key, c.fallback, ".\\s.ini"), c.expected) << c.section << "/" << c.key;

    EXPECT_EQ(get("ZANTHOR", "Name", "d", ".\\missing.ini"), "d");
    // The default differs from the stored 2, so a 2 can come only from the file.
    EXPECT_EQ(platform::get_private_profile_int("ZANTHOR", "Dialog Error Level (0 - 3)", 3, ".\\s.ini"), 2);
    EXPECT_EQ(platform::get_private_profile_int("ZANTHOR", "Missing", -1, ".\\s.ini"), -1);
}

TEST(PrivateProfile, TruncatesToSizeMinusOneAndCounts)
{
    TempDir dir(true);
    write_file("t.ini", "[S]\nkey=abcdefgh\n");
    struct Case
    {
        unsigned size;
        const char* expected;
        unsigned count;
    };
    // The return value leaves out the closing zero: size 5 holds "abcd" and returns 4, size 8
    // loses the h, and size 9 is the first to hold all eight letters.
    const Case cases[] = {{1, "", 0},        {2, "a", 1},        {5, "abcd", 4},
                          {8, "abcdefg", 7}, {9, "abcdefgh", 8}, {64, "abcdefgh", 8}};
    for (const Case& c : cases)
    {
        unsigned count = 99;
        EXPECT_EQ(get("S", "key", "", "t.ini", c.size, &count), c.expected) << c.size;
        EXPECT_EQ(count, c.count) << c.size;
        // A fallback is cut and counted by the same rule as a stored value.
        EXPECT_EQ(get("S", "nokey", "abcdefgh", "t.ini", c.size, &count), c.expected)
            << "default, " << c.size;
        EXPECT_EQ(count, c.count);
    }
    char untouched = 'x';
    // With size 0 there is no room even for the closing zero, so the buffer must stay as it was.
    EXPECT_EQ(platform::get_private_profile_string("S", "key", "", &untouched, 0, "t.ini"), 0u);
    EXPECT_EQ(untouched, 'x');
}

TEST(PrivateProfile, ListsKeysAndSections)
{
    TempDir dir(true);
    write_file("l.ini", "[A]\none=1\ntwo=2\n[B]\n");
    char out[32];
    unsigned n = platform::get_private_profile_string("A", nullptr, "", out, sizeof out, "l.ini");
    // Counts each name with its own zero, 4 + 4, but not the extra zero that closes the list;
    // comparing n + 1 bytes takes that one in.
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(std::string(out, n + 1), std::string("one\0two\0\0", 9));
    n = platform::get_private_profile_string(nullptr, nullptr, "", out, sizeof out, "l.ini");
    EXPECT_EQ(std::string(out, n + 1), std::string("A\0B\0\0", 5));
    // Cut: the last name is shortened and the list still ends with two zeros.
    n = platform::get_private_profile_string("A", nullptr, "", out, 7, "l.ini");
    // A cut list returns the size minus two, here 7 - 2 = 5: "one", its zero and "t", followed by
    // the two closing zeros.
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(std::string(out, 7), std::string("one\0t\0\0", 7));
    n = platform::get_private_profile_string("A", nullptr, "", out, 9, "l.ini"); // exactly fits
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(std::string(out, 9), std::string("one\0two\0\0", 9));
    // "ab\0" leaves one byte, for the closing zero only: the empty key after it cannot follow.
    write_file("l.ini", "[A]\nab=1\n=2\n");
    n = platform::get_private_profile_string("A", nullptr, "", out, 4, "l.ini");
    // Again the size minus two, 4 - 2, which marks the list as cut; a complete list of "ab" alone
    // would return 3.
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(std::string(out, 4), std::string("ab\0\0", 4));
}

TEST(PrivateProfile, WritingKeepsTheRestOfTheFile)
{
    TempDir dir(true);
    write_file("w.ini", "; keep me\r\n[PROFILING]\r\nFrequency=0\r\nQuery=-1\r\n\r\n[Other]\r\nx=1\r\n");
    // Section and key match without regard to case, and the key keeps the spelling it has in the
    // file.
    ASSERT_TRUE(platform::write_private_profile_string("profiling", "frequency", "2400000000", ".\\w.ini"));
    // A new key goes after the section's last key, ahead of the blank line that separates it from
    // [Other], and takes the file's CRLF line end.
    ASSERT_TRUE(platform::write_private_profile_string("PROFILING", "New", "v", ".\\w.ini"));
    // A null value removes the key but leaves its section header standing.
    ASSERT_TRUE(platform::write_private_profile_string("Other", "x", nullptr, ".\\w.ini"));
    ASSERT_TRUE(platform::write_private_profile_string("Third", "k", "v", ".\\w.ini"));
    EXPECT_EQ(read_file("w.ini"),
              "; keep me\r\n[PROFILING]\r\nFrequency=2400000000\r\nQuery=-1\r\nNew=v\r\n\r\n"
              "[Other]\r\n\r\n[Third]\r\nk=v\r\n");
    // A null key removes the whole section, header and following blank line included.
    ASSERT_TRUE(platform::write_private_profile_string("Other", nullptr, nullptr, ".\\w.ini"));
    EXPECT_EQ(read_file("w.ini"),
              "; keep me\r\n[PROFILING]\r\nFrequency=2400000000\r\nQuery=-1\r\nNew=v\r\n\r\n"
              "[Third]\r\nk=v\r\n");
    EXPECT_EQ(get("PROFILING", "Frequency", "0", "w.ini"), "2400000000");
}

TEST(PrivateProfile, WritingCreatesFileAndSection)
{
    TempDir dir(true);
    ASSERT_TRUE(platform::write_private_profile_string("ZANTHOR", "Prefs Format", "0", ".\\zanthor.ini"));
    ASSERT_TRUE(platform::write_private_profile_string("ZANTHOR", "Bits", "00000101", ".\\zanthor.ini"));
    // A new file gets plain LF line ends and no blank line before its first section.
    EXPECT_EQ(read_file("zanthor.ini"), "[ZANTHOR]\nPrefs Format=0\nBits=00000101\n");
    // A last line without a line end gets one before anything is added after it.
    write_file("open.ini", "[S]\na=1");
    ASSERT_TRUE(platform::write_private_profile_string("S", "b", "2", "open.ini"));
    EXPECT_EQ(read_file("open.ini"), "[S]\na=1\nb=2\n");
    // The file is created when needed, but its directory is not, so the write reports failure.
    EXPECT_FALSE(platform::write_private_profile_string("S", "k", "v", ".\\no such dir\\x.ini"));
    EXPECT_FALSE(platform::write_private_profile_string(nullptr, "k", "v", "x.ini"));
    // Deleting what is not there creates nothing.
    EXPECT_TRUE(platform::write_private_profile_string("S", nullptr, nullptr, "absent.ini"));
    EXPECT_TRUE(platform::write_private_profile_string("S", "k", nullptr, "absent.ini"));
    EXPECT_EQ(std::fopen("absent.ini", "r"), nullptr);
    // A value with a line end cannot smuggle in further lines.
    ASSERT_TRUE(platform::write_private_profile_string("S", "b", "x\n[Other]\nk=1", "open.ini"));
    EXPECT_EQ(read_file("open.ini"), "[S]\na=1\nb=x\n");
}

TEST(PrivateProfile, DriveRootedNamesUseTheDriveDirectory)
{
    TempDir dir(true);
    TempDir drive;
    // The name c:\settings.ini now resolves below the second directory, which is where the file is
    // read back from.
    platform::set_drive_root(drive.path().c_str());
    ASSERT_TRUE(platform::write_private_profile_string("S", "k", "v", "c:\\settings.ini"));
    platform::set_drive_root(nullptr);
    EXPECT_EQ(read_file(drive.file("settings.ini")), "[S]\nk=v\n");
}

TEST(PrivateProfile, OddContentNeverReadsOutOfBounds)
{
    TempDir dir(true);
    std::string huge_line(200000, 'v');
    static const char binary_bytes[] = "[S]\nk=ab\0cd\n\xff\xfe[\x01]\n=\n[\n]\n[S\nz=1\n";
    // The explicit length keeps the zero inside the value and drops the one that ends the literal.
    std::string binary(binary_bytes, sizeof binary_bytes - 1);
    const std::string contents[] = {
        "[S]\nlong=" + huge_line + "\n",
        "key=1\nother=2\n", // no section at all
        binary,
        std::string("\xEF\xBB\xBF[S]\nk=bom\n"),
        std::string(4096, '\0'),
        "[",
        "=",
        "[S]\n=",
        "[S]\nk",
        "\r\r\r\n\r",
    };
    for (const std::string& bytes : contents)
    {
        write_file("odd.ini", bytes);
        unsigned count = 0;
        get("S", "k", "d", "odd.ini", 16, &count);
        get("S", "long", "d", "odd.ini", 16, &count);
        get("S", nullptr, "", "odd.ini", 16, &count);
        get(nullptr, nullptr, "", "odd.ini", 16, &count);
        // The reads above need only return; the write must succeed on the same bytes and its value
        // must be found again, even where the file had no section S.
        EXPECT_TRUE(platform::write_private_profile_string("S", "k", "w", "odd.ini"));
        EXPECT_EQ(get("S", "k", "d", "odd.ini"), "w");
    }
    write_file("odd.ini", binary);
    EXPECT_EQ(get("S", "k", "d", "odd.ini"), "ab");
    EXPECT_EQ(get("S", "z", "d", "odd.ini"), "1"); // "[S" without a bracket still names S
    write_file("odd.ini", "[S]\nlong=" + huge_line + "\n");
    unsigned count = 0;
    EXPECT_EQ(get("S", "long", "", "odd.ini", 1024, &count), huge_line.substr(0, 1023));
    EXPECT_EQ(count, 1023u);
    write_file("odd.ini", "\xEF\xBB\xBF[S]\nk=bom\n");
    EXPECT_EQ(get("S", "k", "", "odd.ini"), "bom");
    ASSERT_TRUE(platform::write_private_profile_string("S", "k", "new", "odd.ini"));
    // The byte order mark neither hides the first header nor gets lost when the file is rewritten.
    EXPECT_EQ(read_file("odd.ini"), "\xEF\xBB\xBF[S]\nk=new\n");
}

} // namespace
