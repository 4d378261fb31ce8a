#pragma once
// TextIndex: the header lines of one text data file, found by mapping the file. A header
// line here is one whose first character (after leading spaces) is "#" and whose second is
// an upper-case letter; it is recorded with the offset of the line's start in the file.
//
// The records live in a block heap of 32768-byte blocks, one after another in file order:
//
//   int32   offset of the header line's start (unaligned, little-endian as in memory)
//   char[]  the name after "#", NUL-terminated
//
// A block whose rest cannot take the next record ends with an int32 of -1 when four bytes
// are left for it (fewer than that cannot begin a record), so the records can be walked
// block by block.
//
// Files are outside input: a line is looked at up to its first 1023 characters (the longest
// line of the format), so every record fits a block; a carriage return before the line
// feed is not part of the name, so a CRLF file lists the same names; a last line without a
// line feed is not examined.
#include "basic/heap.h"
#include "basic/str.h"

#include <cstdint>
#include <cstring>

class TextIndex
{
public:
    static constexpr int block_size = 32768;
    static constexpr int max_line = 1023;

    TextIndex() = default;
    TextIndex(const TextIndex&) = delete;
    TextIndex& operator=(const TextIndex&) = delete;

    // Lists the headers of the file (".txt" added when its last part has no "."). A file
    // that cannot be mapped leaves the index empty.
    void build(const String& file_name);

    // The same over `size` bytes at `data`, named `file_name`.
    void build_from(const String& file_name, const char* data, std::int64_t size);

    // The offset recorded for the entry (a leading "#" of the name is ignored), or -1 when
    // `file_name` is not the indexed file or no record matches.
    int lookup(const String& file_name, const String& entry_name) const;

    int count() const { return count_; }
    const String& file_name() const { return file_name_; }
    int block_count() const { return records_.block_count(); }
    const char* first_block() const { return records_.block(0); }

    // Calls `visit(offset, name)` for every record in file order.
    template <class Visit> void for_each(Visit visit) const;

private:
    void add_record(std::int32_t offset, const char* name, int length);

    String file_name_;
    Heap records_;
    std::int32_t count_ = 0;
};

template <class Visit> void TextIndex::for_each(Visit visit) const
{
    int remaining = count_;
    for (int b = 0; b < records_.block_count() && remaining > 0; ++b)
    {
        const char* p = records_.block(b);
        const char* end = p + records_.block_size();
        // A record takes at least the offset, one character and the NUL.
        while (remaining > 0 && end - p >= 6)
        {
            std::int32_t offset;
            std::memcpy(&offset, p, sizeof offset);
            if (offset < 0)
                break;
            const char* name = p + sizeof offset;
            const char* stop =
                static_cast<const char*>(std::memchr(name, 0, static_cast<std::size_t>(end - name)));
            if (!stop)
                break;
            visit(offset, name);
            p = stop + 1;
            --remaining;
        }
    }
}
