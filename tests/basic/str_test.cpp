/*
 * Pins down how String shares, borrows and copies its text, how it sizes and pools buffers, and
 * what its searches, edits and conversions give at their limits. Sharing is proved by comparing
 * chars() pointers and holders() counts, content by comparing the text itself. The pool and
 * live-count tests read process-wide state, so their results depend on which other Strings are
 * alive at that moment. Where a limit is meant to raise a report, ReporterBoxes supplies the
 * scripted answer and keeps the box for inspection.
 */
#include "basic/str.h"
#include "reporterboxes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

std::string text_of(const String& value)
{
    return value.chars() ? std::string(value.chars(), static_cast<std::size_t>(value.length())) : "<none>";
}

} // namespace

TEST(String, EmptyValuesHaveNoRepresentation)
{
    String a;
    String b("");
    String c(nullptr);
    for (const String* s : {&a, &b, &c})
    {
        EXPECT_EQ(s->chars(), nullptr);
        EXPECT_EQ(s->length(), 0);
        EXPECT_TRUE(s->is_empty());
        EXPECT_EQ(s->hash(), 0);
    }
    EXPECT_TRUE(a.equals(b));
    EXPECT_TRUE(a.equals(""));
    EXPECT_TRUE(a.equals(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(a.equals("x"));
}

TEST(String, CopiesShareUntilOneChanges)
{
    String a("Bip01");
    String b(a);
    String c;
    c = a;
    EXPECT_EQ(a.chars(), b.chars());
    EXPECT_EQ(a.holders(), 3);

    // b has to leave the shared buffer before it grows, which leaves a and c as its two holders.
    b.append(" Pelvis");
    EXPECT_EQ(text_of(b), "Bip01 Pelvis");
    EXPECT_EQ(text_of(a), "Bip01");
    EXPECT_EQ(a.holders(), 2);
    EXPECT_EQ(b.holders(), 1);

    const String& same = c;
    c = same; // itself: unchanged
    EXPECT_EQ(text_of(c), "Bip01");
    EXPECT_EQ(c.chars(), a.chars());
    // c still shares with a here, so the write must go to a buffer of its own or a would change
    // too.
    c.set_char_at(0, 'b');
    EXPECT_EQ(text_of(a), "Bip01");
    EXPECT_EQ(text_of(c), "bip01");
}

TEST(String, ConstantsAreBorrowedAndNeverWritten)
{
    const char name[] = "hero.vn3";
    String file = String::constant(name);
    EXPECT_TRUE(file.is_constant());
    EXPECT_EQ(file.chars(), name);
    String copy(file);
    EXPECT_EQ(copy.chars(), name);

    // The borrowed array is const, so the value must move to its own buffer before the write,
    // while copy goes on borrowing the array.
    file.set_char_at(file.length() - 1, 'a');
    EXPECT_EQ(text_of(file), "hero.vna");
    EXPECT_FALSE(file.is_constant());
    EXPECT_STREQ(name, "hero.vn3");
    EXPECT_EQ(copy.chars(), name);

    // Concatenation with nothing on the other side copies the text instead of borrowing it.
    char buffer[8] = "temp";
    String joined = buffer + String();
    // Overwriting the source would show through joined if it still pointed there.
    std::strcpy(buffer, "gone");
    EXPECT_EQ(text_of(joined), "temp");
}

TEST(String, ViewsShareWithoutCopying)
{
    String path("models/hero.vn3");
    String tail(path, 7);
    EXPECT_EQ(tail.chars(), path.chars() + 7);
    EXPECT_EQ(text_of(tail), "hero.vn3");
    EXPECT_EQ(text_of(String(path, 99)), "");
    // from_last_char() keeps the character it finds, extension() leaves the dot out.
    EXPECT_EQ(text_of(path.from_last_char('.')), ".vn3");
    EXPECT_EQ(text_of(path.extension()), "vn3");
    EXPECT_TRUE(path.from_last_char('#').is_empty());

    String spaced("  name  ");
    int hash_before = spaced.hash();
    const char* before = spaced.chars();
    spaced.trim_leading(' ');
    EXPECT_EQ(spaced.chars(), before + 2);
    EXPECT_NE(spaced.hash(), hash_before); // the cached hash was dropped
    spaced.trim(' ');
    EXPECT_EQ(text_of(spaced), "name");
    // skip(1) leaves "ame" and drop_first() leaves "me", both by moving the front of the text.
    spaced.skip(1);
    spaced.drop_first();
    EXPECT_EQ(text_of(spaced), "me");
    spaced.append('!'); // an own buffer with a start: the text moves to the front
    EXPECT_EQ(text_of(spaced), "me!");
}

TEST(String, ViewsPastTheLargestStartCopyInstead)
{
    String big;
    // set_length() returns true on failure, so false means the room was granted.
    ASSERT_FALSE(big.set_length(70000));
    std::memset(const_cast<char*>(big.chars()), 'x', 70000);
    const_cast<char*>(big.chars())[69999] = 'y';
    String tail(big, 69998);
    EXPECT_EQ(text_of(tail), "xy");
    EXPECT_NE(tail.chars(), big.chars() + 69998);
    // The skips add up to 69999, which leaves only the 'y' stored at that index.
    big.skip(65000);
    big.skip(4999);
    EXPECT_EQ(text_of(big), "y");
}

TEST(String, SizeClassesAndTheirLimit)
{
    ReporterBoxes boxes;
    String value;
    // Class k has 4 << k bytes, one of them for the terminator. Class 15 therefore has 131072
    // bytes and holds 131071 characters, the longest text possible.
    ASSERT_FALSE(value.set_length(131071));
    EXPECT_EQ(value.capacity(), 131071);
    value.set_length(3);
    EXPECT_EQ(value.capacity(), 131071); // shrinking keeps the buffer

    String small("abc"); // class 0: 4 bytes
    EXPECT_EQ(small.capacity(), 3);
    const char* old = small.chars();
    small.append('d'); // 4 characters need class 1
    EXPECT_EQ(small.capacity(), 7);
    EXPECT_NE(small.chars(), old);

    String full("abcd");
    const char* before = full.chars();
    full.set_length(7); // exactly the capacity: a fresh buffer of the same class
    EXPECT_EQ(full.capacity(), 7);
    EXPECT_NE(full.chars(), before);
    EXPECT_EQ(std::string(full.chars(), 4), "abcd");

    boxes.expect_box(platform::id_retry);
    String over("keep");
    // One character over the limit: the call reports, returns true and leaves the old text in
    // place.
    EXPECT_TRUE(over.set_length(131072));
    EXPECT_EQ(text_of(over), "keep");
    EXPECT_EQ(boxes.shown.back().caption, "VNK QUORV run time WARNING");
    // rfind() with position 0 can match only at the very start, so this is a prefix check.
    EXPECT_EQ(boxes.shown.back().text.rfind("StringGuts index is greater than allowed limit", 0), 0u);

    // Guts asked for less room than their length still hold the length.
    boxes.expect_box(platform::id_ignore);
    // Length 10 with room for 2 is contradictory. The result is still usable: it is reported, its
    // capacity covers the length, and the terminator sits at data[10].
    StringGuts* guts = string_guts_ops().make(10, 2);
    ASSERT_NE(guts, nullptr);
    EXPECT_GE(guts->capacity, 10);
    EXPECT_EQ(guts->data[10], '\0');
    EXPECT_EQ(boxes.shown.back().text.rfind("StringGuts error", 0), 0u);
    // No String holds these guts, so the test has to release them itself.
    string_guts_ops().destroy(guts);

    // A fixed buffer that is missing takes no text at all.
    String nothing;
    nothing.use_buffer(nullptr, 16);
    EXPECT_TRUE(nothing.set_length(0));
    nothing.append("x");
    EXPECT_EQ(nothing.length(), 0);
}

TEST(String, MoreThan255HoldersGetACopy)
{
    static String copies[300];
    String original("shared");
    for (String& copy : copies)
        copy = original;
    // The original and copies[0] to copies[254] make 256 holders. The count stops there, so
    // copies[255] has to get a text of its own.
    EXPECT_EQ(original.holders(), 256);
    EXPECT_EQ(copies[254].chars(), original.chars());
    EXPECT_NE(copies[255].chars(), original.chars());
    EXPECT_TRUE(copies[299].equals("SHARED"));
    for (String& copy : copies)
        copy.clear();
    // Copies that had their own text never counted here; the 255 sharers have let go, leaving only
    // the original.
    EXPECT_EQ(original.holders(), 1);
}

TEST(String, FixedBuffersAreNeverReallocatedOrShared)
{
    char buffer[8];
    String fixed;
    fixed.use_buffer(buffer, sizeof buffer);
    // Seven characters and the terminator fill the eight bytes exactly.
    fixed.assign("1234567");
    EXPECT_EQ(fixed.chars(), buffer);
    EXPECT_STREQ(buffer, "1234567");
    EXPECT_TRUE(fixed.set_length(8)); // too small: no writable buffer, text kept
    fixed.append('8');
    EXPECT_STREQ(buffer, "1234567");

    // The copy must not point into the caller's buffer, or the 'X' written below would appear in
    // it.
    String copy(fixed);
    EXPECT_NE(copy.chars(), buffer);
    fixed.set_char_at(0, 'X');
    EXPECT_EQ(text_of(copy), "1234567");
    // Assigning another String copies its characters into the fixed buffer instead of sharing that
    // String's own.
    fixed.assign(String("ab"));
    EXPECT_STREQ(buffer, "ab");
}

TEST(String, BuffersAndRecordsComeBackFromThePools)
{
    String keeper("alive"); // keeps the pools from shutting down
    int buffers = String::pooled_buffers(2);
    const char* first;
    {
        String a("0123456789"); // class 2: 16 bytes
        first = a.chars();
    }
    EXPECT_EQ(String::pooled_buffers(2), buffers + 1);
    // Read after a has gone, so that taking a record for b shows as one fewer.
    int records = String::pooled_records();
    EXPECT_GE(records, 1);
    // Eleven characters and a terminator need 12 bytes, so this asks for class 2 again.
    String b("abcdefghijk"); // last in, first out: the same buffer again
    EXPECT_EQ(b.chars(), first);
    EXPECT_EQ(String::pooled_buffers(2), buffers);
    EXPECT_EQ(String::pooled_records(), records - 1);
}

TEST(String, TheLastStringEmptiesThePools)
{
    // Nothing process-wide exists in this test's process: this String is the first.
    ASSERT_EQ(String::live_count(), 0);
    {
        String a("some text");
        String b("more text here, longer");
        String c(a);
        // The count is of String objects, not of texts: a and c share one text but count as two.
        EXPECT_EQ(String::live_count(), 3);
        a.clear();
        b.clear();
        // c still holds a's text, so the pooled buffer is b's: 22 characters and a terminator need
        // 23 bytes, which is class 3 with 32.
        EXPECT_GT(String::pooled_buffers(1) + String::pooled_buffers(2) + String::pooled_buffers(3), 0);
    }
    EXPECT_EQ(String::live_count(), 0);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(String::pooled_buffers(k), 0) << k;
    EXPECT_EQ(String::pooled_records(), 0);

    String again("works again");
    again.append(" after");
    EXPECT_EQ(text_of(again), "works again after");

    // The empty constant is process-wide: from now on the count never reaches zero.
    EXPECT_TRUE(again.from_last_char('#').is_empty());
    again.clear();
    String("x");
    // The cleared again still counts, together with the empty constant; the temporary is already
    // gone.
    EXPECT_GE(String::live_count(), 2);
}

TEST(String, HashAndEqualityIgnoreCase)
{
    String lower("bip01 pelvis");
    String upper("BIP01 PELVIS");
    EXPECT_EQ(lower.hash(), upper.hash());
    EXPECT_TRUE(lower.equals(upper));
    EXPECT_TRUE(lower == "Bip01 Pelvis");
    EXPECT_TRUE(lower.not_equals(String("bip01")));
    EXPECT_TRUE(lower.same_text_nocase(String("BIP01 xx"), 5));
    // Six characters match, the space included; the seventh is 'p' against 'x'.
    EXPECT_FALSE(lower.same_text_nocase(String("BIP01 xx"), 7));
    EXPECT_TRUE(lower.equals_hashed(upper));
    EXPECT_FALSE(lower.equals_hashed(String("bip01 pelvit")));

    // The hash by hand: each character c at i adds c * (i + 1) + c * prime[i].
    EXPECT_EQ(String("Ab").hash(), 'a' * 1 + 'a' * 31 + 'b' * 2 + 'b' * 37);

    // Two values with valid hashes are equal on their hashes alone.
    String a("one");
    String b("two");
    // Called for the side effect: it fills the cached hash that equals() then relies on.
    a.hash();
    b.hash();
    EXPECT_FALSE(a.equals(b));
    String c("ONE");
    c.hash();
    EXPECT_TRUE(a.equals(c));

    // A change drops the cached hash, and equals_hashed never trusts a stale one.
    String d("one");
    d.hash();
    d.set_char_at(0, 'x');
    EXPECT_FALSE(d.equals_hashed(a));
}

TEST(String, FindAndFindLastWithSkip)
{
    String name("a.b.c.");
    EXPECT_EQ(name.find('.'), 1);
    EXPECT_EQ(name.find('z'), -1);
    EXPECT_EQ(name.find_last('.'), 5);
    // A positive second argument counts back from the last position, so 1 starts at 4; a negative
    // one names the start itself. The third limits how many positions are looked at, and -1 sets
    // no limit.
    EXPECT_EQ(name.find_last('.', 1, -1), 3);  // the dot in the last position is not taken
    EXPECT_EQ(name.find_last('.', 1, 1), -1);  // only position 4 is looked at
    EXPECT_EQ(name.find_last('.', -2, -1), 1); // scan from position 2
    // Position 100 lies past the end, so the scan starts at the last character.
    EXPECT_EQ(name.find_last('.', -100, -1), 5);
    name.remove_extension();
    EXPECT_EQ(text_of(name), "a.b"); // cut at the dot before the last one
    String single(".");
    // The only dot is in the last position, which does not count as the start of an extension, so
    // nothing is cut.
    single.remove_extension();
    EXPECT_EQ(text_of(single), ".");

    // Negative indexes count from the end. An index outside the text on either side gives 0.
    EXPECT_EQ(String("abc").char_at(-1), 'c');
    EXPECT_EQ(String("abc").char_at(3), 0);
    EXPECT_EQ(String("abc").char_at(-4), 0);
}

TEST(String, ChangesAndSubStrings)
{
    String value("Line one\nline two\n");
    // Only the final line feed goes; the one in the middle stays.
    value.cut_at_line_feed();
    EXPECT_EQ(text_of(value), "Line one\nline two");
    value.to_upper();
    EXPECT_EQ(text_of(value), "LINE ONE\nLINE TWO");
    value.truncate(4);
    // Truncating beyond the current length changes nothing.
    value.truncate(10);
    EXPECT_EQ(text_of(value), "LINE");
    // Storing a terminator also shortens the value to that index.
    value.set_char_at(2, '\0');
    EXPECT_EQ(text_of(value), "LI");
    value.append_line_feed();
    value.append_part(String("abcdef"), 3);
    // A count of -1 takes the whole text and 0 takes nothing, so the value is "LI\nabcxyz" before
    // it is doubled.
    value.append_part(String("xyz"), -1);
    value.append_part(String("skip"), 0);
    value.append(value); // its own text
    EXPECT_EQ(text_of(value), "LI\nabcxyzLI\nabcxyz");
    // Source and destination overlap, so the text must survive being moved to the front of the
    // buffer it is read from.
    value.assign(value.chars() + 3); // a text inside its own buffer
    EXPECT_EQ(text_of(value), "abcxyzLI\nabcxyz");
    value.trim_trailing('z');
    EXPECT_EQ(text_of(value), "abcxyzLI\nabcxy");

    String target("old");
    value.copy_first(target, 3);
    EXPECT_EQ(text_of(target), "abc");
    // The count is clipped to the 11 characters left after position 3.
    value.copy_range_into(target, 3, 100);
    EXPECT_EQ(text_of(target), "xyzLI\nabcxy");
    // A start past the end leaves the target with no representation, unlike the view constructor,
    // which gives an empty text.
    value.copy_range_into(target, 99, 1);
    EXPECT_EQ(target.chars(), nullptr);

    String left("left");
    EXPECT_EQ(text_of(left + String("right")), "leftright");
    EXPECT_EQ(text_of("pre" + left), "preleft");
    EXPECT_EQ(text_of(left + ".vn3"), "left.vn3");
    // An empty left side returns the right String's own buffer, shared and not copied.
    EXPECT_EQ((String() + left).chars(), left.chars());
}

TEST(String, NumbersAndFormatting)
{
    String x("x");
    x.append(-42);
    EXPECT_EQ(text_of(x), "x-42");
    // The literal 0 could also be a null pointer; it must be taken as the number and give "0".
    x.assign(0);
    EXPECT_EQ(text_of(x), "0");
    x.assign(2.5);
    EXPECT_EQ(text_of(x), "2.5");

    String formatted;
    // The second argument is the most characters this call may add, not counting the text already
    // there.
    formatted.append_format("%s=%d", 1024, "count", 7);
    EXPECT_EQ(text_of(formatted), "count=7");
    formatted.append_format(" [%05.1f]", 1024, 3.14159);
    EXPECT_EQ(text_of(formatted), "count=7 [003.1]");

    String cut("ab");
    cut.append_format("%s", 4, "123456789");
    EXPECT_EQ(text_of(cut), "ab1234"); // all of the room, not room - 1
    cut.append_format("%d", 2, 56);
    EXPECT_EQ(text_of(cut), "ab123456");
}

TEST(String, TextToNumber)
{
    // The prefix picks the base: 0x hexadecimal, 0b binary, 0d or none decimal. Reading stops at
    // the first character that is no digit, and no digits at all, or a start past the end, gives
    // 0. From position 3, "id=0x10" reads 0x10, which is 16.
    const struct
    {
        const char* text;
        int from;
        int value;
    } cases[] = {
        {"0x1f", 0, 31}, {"0XFF", 0, 255}, {"0b101", 0, 5},    {"0d12", 0, 12}, {"12abc", 0, 12},
        {"abc", 0, 0},   {"  -7", 0, -7},  {"id=0x10", 3, 16}, {"0x", 0, 0},    {"12", 5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(String(c.text).to_int(c.from), c.value) << c.text;
    EXPECT_EQ(String().to_int(0), 0);
    EXPECT_EQ(String("1g").parse_hex(0), 1);
    // The ninth digit pushes the first one out of the 32 bits.
    EXPECT_EQ(String("ffffffff1").parse_hex(0), static_cast<int>(0xfffffff1u)); // wraps at 32 bits
    // The 2 is no binary digit, so only 110 is read.
    EXPECT_EQ(String("1102").parse_binary(0), 6);

    // The multiplication comes first: 10 * 3 / 4 = 30 / 4, cut to 7. Dividing 3 by 4 first would
    // give 0.
    EXPECT_EQ(String("3/4").scale_by_ratio(10), 7);
    EXPECT_EQ(String("3").scale_by_ratio(10), 30);
    // A zero divisor gives 0 instead of a division.
    EXPECT_EQ(String("3/0").scale_by_ratio(10), 0);
    // -30 / 4 is cut toward zero, to -7.
    EXPECT_EQ(String("-3/4").scale_by_ratio(10), -7);
    EXPECT_EQ(String().scale_by_ratio(10), 0);
}

TEST(String, ReadLineKeepsTheLineFeed)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    std::fputs("first\r\nsecond", stream);
    // A stream open for both needs repositioning between writing and reading.
    std::rewind(stream);
    String line("unchanged");
    EXPECT_TRUE(line.read_line(stream));
    // The carriage return is dropped while the line feed stays.
    EXPECT_EQ(text_of(line), "first\n");
    // A last line without a line feed still counts as read; only the next call returns false, and
    // it leaves the value as it was.
    EXPECT_TRUE(line.read_line(stream));
    EXPECT_EQ(text_of(line), "second");
    EXPECT_FALSE(line.read_line(stream));
    EXPECT_EQ(text_of(line), "second");
    std::fclose(stream);
}
