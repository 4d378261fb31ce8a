#pragma once
// The text database reader. A data file is divided into named entries: one or more header
// lines ("#" and the entry's name; consecutive headers name the same body), then the body
// lines up to the next header. Body lines are comma-separated fields read one at a time as
// text, integers ("0x", "0b", "0d" prefixes allowed), ratios or rectangles. Leading and
// trailing spaces are ignored, ";" starts a comment line, empty lines are skipped. A file
// name whose last part has no "." gets ".txt".
//
// Files are outside input: every line is read through TextFile (at most 1023 characters,
// CRLF read as LF), so no file makes the reader look outside its buffers.
//
// Choices where the behaviour is ours to fix:
// - Headers at the very end of a file (no line after them) index at the end of the file, so
//   opening them gives an empty entry.
// - Without an index, a found entry is positioned after the whole run of its headers, as
//   with an index, so an entry with several names has the same body under each.
// - Index positions beyond 2 GiB do not fit the 32-bit offsets: indexing stops there.
#include "basic/array.h"
#include "basic/objectarray.h"
#include "basic/str.h"
#include "basic/textfile.h"

#include <cstdint>

// Profiler sections of the reader.
constexpr int text_entry_section = 45;
constexpr int text_line_section = 46;

struct TextRect
{
    std::int16_t left;
    std::int16_t right;
    std::int16_t top;
    std::int16_t bottom;
};

struct TextEntry
{
    String name;             // without the "#", its hash cached
    std::int32_t offset = 0; // of the entry's first body line
};

struct TextFileIndex : public Allocated
{
    String file_name; // its hash cached
    ObjectArray<TextEntry> entries;
};

class Text
{
public:
    Text() = default;
    ~Text();
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    // Lists the entries of the file once (a second call for the same file does nothing).
    // Returns 0, or 1 when the file cannot be opened.
    int build_index(const String& file_name);

    // Positions the reader at the entry's first body line. An empty file name keeps the open
    // file (or reopens the current one) and searches on from the last entry found, so with an
    // index entries are found only in increasing order until the file is named again. An
    // empty entry name only opens the file. Returns 0, or 1 when the file or the entry is not
    // found.
    int open_entry(const String& file_name, const String& entry_name);

    // The next body line, spaces around it removed; empty at the end of the entry or file.
    // `raw` also returns header and comment lines.
    const String& next_line(bool raw = false);
    // The next comma-separated field of the current line, spaces around it removed.
    const String& next_field();
    // All of the current line that is left, spaces around it removed.
    const String& rest_of_line();
    int next_int();
    int next_hex();
    int next_binary();
    int next_scaled(int x);

    // Reads a line "name, x, y, w, h" into left x, right x + w, top y, bottom y + h. With a
    // name, a first field that differs (ignoring case) is reported as a warning; without one
    // the first field is skipped. False when the entry has no more lines.
    bool get_rect(TextRect& rect, const char* name = nullptr);

    // Makes `name` read `size` bytes at `data` instead of a file on disk (null data: the
    // disk again). The block must outlive the reading.
    void attach_block(const String& name, const char* data, std::int64_t size);

    void close();
    const String& file_name() const { return file_name_; }
    const String& remainder() const { return remainder_; }
    int position() const { return position_; }
    const TextFileIndex* index_for(const String& file_name) const;

private:
    bool open_stream(TextFile& stream, const String& name) const;
    void skip_header_run();

    TextFile file_;
    String file_name_;
    String remainder_;
    String line_;
    String field_;
    std::int32_t position_ = 0;
    Array<TextFileIndex*> indexes_;

    String block_name_;
    const char* block_ = nullptr;
    std::int64_t block_size_ = 0;
};

// The process-wide reader.
Text& text_reader();

// `name` with ".txt" added when its last part has no ".".
String text_file_name(const String& name);
