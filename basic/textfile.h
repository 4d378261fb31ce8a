#pragma once
// A text file read line by line as a text-mode stream of the system's run-time library
// reads it: a carriage return directly before a line feed is dropped (CRLF reads as LF), a
// Ctrl-Z byte (0x1A) is the end of the file, every other byte comes through. The source is a file on disk
// (its name goes through the path translation) or a block of memory that a caller hands over.
//
// Lines are at most `max_line` characters: the rest of a longer line is skipped up to its
// line feed, so a long line never turns into extra lines. A NUL byte ends the line's text
// the same way. A last line without a line feed is still a line.
#include "basic/str.h"

#include <cstdint>
#include <cstdio>

class TextFile
{
public:
    static constexpr int max_line = 1023;

    TextFile() = default;
    ~TextFile() { close(); }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Opens the file for reading; false when it cannot be opened.
    bool open(const String& name);
    // Reads `size` bytes at `data` instead of a file; the block must outlive the reading.
    void open_block(const char* data, std::int64_t size);
    void close();
    bool is_open() const { return file_ || block_; }

    // The next line without its line feed; false, `line` unchanged, at the end.
    bool read_line(String& line);

    // The byte offset of the next line in the file (CRLF counts two bytes), and a move there.
    std::int64_t tell() const;
    bool seek(std::int64_t offset);
    void rewind() { seek(0); }

private:
    int get();
    void unget(int c);

    std::FILE* file_ = nullptr;
    const char* block_ = nullptr;
    std::int64_t block_size_ = 0;
    std::int64_t block_position_ = 0;
    bool at_end_mark_ = false; // a Ctrl-Z was read: the end until the next seek
};
