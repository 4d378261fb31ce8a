/*
 * Checks reading and writing through translated paths, conversion between code-page and wide text,
 * and a counter of initialisations. The file tests put exact bytes on disk and compare them with
 * what the returned stdio stream delivers, or the other way round. The conversion test walks
 * through the length and buffer rules.
 */
#include "platform/commoncontrols.h"
#include "platform/openfile.h"
#include "platform/textconversion.h"

#include "platform/lasterror.h"
#include "platform/paths.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;
using quorv_test::read_file;
using quorv_test::TempDir;
using quorv_test::write_file;

namespace
{

// Reading single characters keeps zero bytes, and holding each in an int keeps byte 0xFF apart
// from EOF.
std::string read_all(std::FILE* file)
{
    std::string text;
    int c;
    while ((c = std::fgetc(file)) != EOF)
        text += static_cast<char>(c);
    return text;
}

TEST(OpenFile, TextModeReadsAsOnWindows)
{
    TempDir dir(true);
    struct Case
    {
        std::string bytes;
        std::string text;
    };
    // Only a carriage return directly before a line feed is dropped, so "\r\r\n" keeps its first
    // one. Byte 0x1A ends the text. The strings with a zero byte need explicit lengths, five bytes
    // in and four out. "after" is a separate literal because its first letters would otherwise
    // join the hex escape.
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"lone\rcr\r", "lone\rcr\r"},
        {"\r\r\n", "\r\n"},
        {std::string("x\0y\r\n", 5), std::string("x\0y\n", 4)},
        {"before\x1A"
         "after",
         "before"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        write_file("t.txt", c.bytes);
        std::FILE* text = open_file(".\\t.txt", "r");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(read_all(text), c.text);
        std::fclose(text);
        // Binary mode must return the same file unchanged, including what follows 0x1A.
        std::FILE* binary = open_file("t.txt", "rb");
        ASSERT_NE(binary, nullptr);
        EXPECT_EQ(read_all(binary), c.bytes);
        std::fclose(binary);
    }
    // Lines read with fgets keep their line feed, without the carriage return.
    write_file("lines.txt", "first\r\nsecond");
    std::FILE* text = open_file("lines.txt", "rt");
    char line[64];
    ASSERT_NE(std::fgets(line, sizeof line, text), nullptr);
    EXPECT_STREQ(line, "first\n");
    ASSERT_NE(std::fgets(line, sizeof line, text), nullptr);
    EXPECT_STREQ(line, "second");
    EXPECT_EQ(std::fgets(line, sizeof line, text), nullptr);
    // The end was already reached, so this also checks that translation starts afresh from the
    // first byte.
    std::rewind(text);
    ASSERT_NE(std::fgets(line, sizeof line, text), nullptr);
    EXPECT_STREQ(line, "first\n");
    std::fclose(text);

    EXPECT_EQ(open_file("missing.txt", "r"), nullptr);
}

TEST(OpenFile, WritesThroughThePathTranslation)
{
    TempDir dir(true);
    TempDir drive;
    set_drive_root(drive.path().c_str());
    std::FILE* report = open_file("c:\\profile.txt", "w");
    // Reset before the assertion, so that a failed open cannot leave the drive mapping to later
    // tests.
    set_drive_root(nullptr);
    ASSERT_NE(report, nullptr);
    std::fputs("\n\nProfile Data:\n", report);
    std::fclose(report);
    // Line feeds are written as they are: no carriage returns are added.
    EXPECT_EQ(read_file(drive.file("profile.txt")), "\n\nProfile Data:\n");
}

TEST(TextConversion, FollowsTheCodePageAndTheSizingRules)
{
    wchar_t wide[16];
    // Length -1 means "up to and including the terminator": four characters plus one make 5. With
    // an explicit length, as below, no terminator is counted.
    EXPECT_EQ(narrow_to_wide("ab\x80\xE9", -1, wide, 16), 5);
    EXPECT_EQ(std::wstring(wide), (std::wstring{L'a', L'b', wchar_t(0x20AC), wchar_t(0xE9)}));
    EXPECT_EQ(narrow_to_wide("abc", 2, wide, 16), 2);
    EXPECT_EQ(narrow_to_wide("abc", -1, nullptr, 0), 4) << "size asked for";
    EXPECT_EQ(narrow_to_wide("abc", -1, wide, 3), 0);
    EXPECT_EQ(last_error(), error_insufficient_buffer);

    char narrow[16];
    // Starts as the opposite of what the later "ok" call must report; that call has to clear it.
    bool lossy = true;
    const wchar_t text[] = {L'x', wchar_t(0x2122), wchar_t(0x4E2D), wchar_t(0xFF), 0};
    // 0x4E2D has no byte in the code page, so it becomes "?" and sets the flag; the other
    // characters convert exactly.
    EXPECT_EQ(wide_to_narrow(text, -1, narrow, 16, &lossy), 5);
    EXPECT_STREQ(narrow, "x\x99?\xFF");
    EXPECT_TRUE(lossy);
    EXPECT_EQ(wide_to_narrow(L"ok", 2, narrow, 16, &lossy), 2);
    EXPECT_FALSE(lossy);
    EXPECT_EQ(wide_to_narrow(L"ok", -1, nullptr, 0, nullptr), 3);
    EXPECT_EQ(wide_to_narrow(L"ok", -1, narrow, 2, nullptr), 0);
    EXPECT_EQ(wide_to_narrow(nullptr, -1, narrow, 2, nullptr), 0);
    EXPECT_EQ(last_error(), error_invalid_parameter);
}

TEST(CommonControls, InitialisationIsCounted)
{
    // Compared with an earlier reading, because the count belongs to the whole process and need
    // not start at 0.
    unsigned before = common_controls_init_count();
    init_common_controls();
    EXPECT_EQ(common_controls_init_count(), before + 1);
}

} // namespace
