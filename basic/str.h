#pragma once
// String: the single-byte text type of the whole system, at most 131071 characters, always
// NUL-terminated in memory.
//
// - Copies share: copying or assigning shares the character buffer record (StringGuts) and
//   counts the extra holder; the first change through any holder gives it its own buffer.
// - Constants are borrowed: `String::constant` wraps a text that lives elsewhere without
//   copying it; the first change copies it. The text must outlive the value and its copies.
// - Buffers are pooled in 16 power-of-two size classes (4 to 131072 bytes), records in a
//   record pool; both go back to the allocator only when the last String of the process is
//   destroyed.
// - A value can be a suffix view that starts part-way into a shared text (`start`), so
//   `skip`, `trim_leading` and suffix copies cost no character copy.
//
// Equality ignores letter case. Positions are 0-based; -1 means not found. Missing texts
// (null pointers) count as empty everywhere. Single-threaded: the pools are process-wide.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

// The shared character buffer record.
struct StringGuts
{
    static constexpr std::uint8_t fixed_buffer = 0x01; // supplied by a caller: never reallocated or pooled

    char* data;                 // the character buffer, or null
    std::int32_t end;           // characters in use from the buffer's start; a NUL follows them
    std::int32_t capacity;      // characters that fit besides the NUL (buffer size - 1)
    std::uint8_t extra_holders; // values sharing the record besides the first
    std::uint8_t flags;
};

// The four guts operations; every String of the system uses the same table.
struct StringGutsOps
{
    StringGuts* (*make_around)(char* buffer, int size); // fixed buffer, end 0, capacity size - 1
    StringGuts* (*make)(int length, int capacity);      // pooled buffer of the capacity's class
    StringGuts* (*make_empty)();                        // no buffer
    void (*destroy)(StringGuts* guts);                  // buffer back to its pool, record too
};
const StringGutsOps& string_guts_ops();

class String
{
public:
    static constexpr int max_length = 131071; // the largest size class, less its NUL
    static constexpr int max_start = 65535;   // the largest start a view can record

    String();
    String(const char* text); // copies; null or "" gives the empty value
    String(const String& other);
    String(const String& other, int from); // the other's text from min(from, length) on, shared
    ~String();
    String& operator=(const String& other)
    {
        assign(other);
        return *this;
    }
    String& operator=(const char* text)
    {
        assign(text);
        return *this;
    }

    // A value that borrows `text` without copying it.
    static String constant(const char* text);

    // The process-wide empty value that operations finding nothing return copies of.
    static const String& empty_constant();

    // Queries.
    int length() const;
    const char* chars() const; // null when there is no representation
    bool is_empty() const { return length() == 0; }
    bool is_set() const { return length() != 0; }
    char char_at(int index) const; // negative counts from the end; outside gives 0
    int hash() const;              // case-insensitive, cached; 0 with no representation
    int find(char ch) const;
    int find_last(char ch) const;
    // Backwards from `skip` characters before the last one (negative: from position -skip),
    // looking at most `count` characters (negative: all the rest).
    int find_last(char ch, int skip, int count) const;

    // Changes. `set_length` keeps the first min(n, length) characters (added ones undefined
    // until written) and returns true when the value has no writable buffer afterwards: a
    // fixed buffer too small, n = 0 on a shared or absent buffer, or a length above
    // max_length (reported); writers only write when it returns false.
    bool set_length(int n);
    void clear();
    void assign(const char* text);
    void assign(const String& other);
    void assign(int number);    // decimal
    void assign(double number); // general notation, 1014 significant digits requested
    void assign_constant(const char* text);
    void use_buffer(char* buffer, int size); // fixed buffer: length 0, room for size - 1
    void append(const char* text);
    void append(const String& other);
    void append(char ch);
    void append(int number);
    void append_part(const String& other, int count); // count < 0: all of it
    void append_line_feed();
    void set_char_at(int index, char ch); // ch 0 cuts the value at index
    void to_upper();
    void truncate(int n);
    void trim_trailing(char ch);
    void trim_leading(char ch);
    void trim(char ch);
    void skip(int n);
    void drop_first();
    void cut_at_line_feed();

    // Sub-strings.
    String from_last_char(char ch) const;
    void copy_first(String& target, int count) const;
    void copy_range_into(String& target, int from, int count) const;
    String extension() const;
    void remove_extension();

    // Comparison, all ignoring case.
    bool equals(const String& other) const; // two valid cached hashes decide alone
    bool equals(const char* text) const;
    bool not_equals(const String& other) const { return !equals(other); }
    bool same_text_nocase(const String& other, int count) const;
    bool equals_hashed(const String& other) const;
    bool operator==(const String& other) const { return equals(other); }
    bool operator==(const char* text) const { return equals(text); }

    // Input and settings. `read_line` reads one line (at most 1023 characters, the line feed
    // kept, a CR before it dropped as a text-mode stream does) and returns false, the value
    // unchanged, at the end of the stream.
    bool read_line(std::FILE* stream);
    void read_profile(const String& section, const String& key, const String& default_value,
                      const String& file);
    bool write_profile(const String& section, const String& key, const String& file) const;

    // Formatting and conversion. `append_format` appends at most `room` formatted characters.
    void append_format(const char* format, int room, ...) __attribute__((format(printf, 2, 4)));
    void append_vformat(const char* format, int room, va_list arguments);
    int to_int(int from) const; // "0b", "0x", "0d" prefixes, otherwise decimal
    int parse_hex(int from) const;
    int parse_binary(int from) const;
    int scale_by_ratio(int x) const; // x * a / b for a text "a/b"

    // Inspection, for tests and diagnostics.
    bool is_constant() const { return (flags_ & constant_flag) != 0; }
    int holders() const;  // values sharing this value's record, 0 for a constant or none
    int capacity() const; // of the record's buffer, 0 for a constant or none
    static int live_count();
    static int pooled_buffers(int size_class);
    static int pooled_records();

private:
    friend String operator+(const String& left, const String& right);

    static constexpr std::uint8_t constant_flag = 0x01;
    static constexpr std::uint8_t hash_valid_flag = 0x02;

    StringGuts* guts() const;
    const char* text() const; // never null
    char* writable() const;
    void take_share(const String& other);
    void advance_start(int n);
    bool points_into_buffer(const char* text) const;

    const StringGutsOps* ops_;
    void* representation_; // StringGuts*, or with the constant flag the borrowed text
    std::uint16_t start_;
    mutable std::uint8_t flags_;
    mutable std::int32_t hash_;
};

String operator+(const String& left, const String& right);
String operator+(const char* left, const String& right);
String operator+(const String& left, const char* right);
