/*
 * Builds a compact list of a text file's header lines and looks up their offsets by name. `build`
 * maps the file and passes its bytes to `build_from`, which scans them line by line and stores
 * each accepted header through `add_record`; `lookup` then walks those records. An offset is that
 * of the header line itself, not of the body after it. Each build replaces the previous contents,
 * and names are copied, so the source data is not needed afterwards.
 */
#include "basic/textindex.h"

#include "basic/mappedfile.h"
#include "basic/text.h"
#include "platform/crt.h"

#include <cstring>

namespace
{

bool is_upper(char c)
{
    return c >= 'A' && c <= 'Z';
}

} // namespace

// A record is a 4-byte offset, the name and a NUL: a five-letter name takes 10 bytes. Records are
// packed without alignment, hence the memcpy.
void TextIndex::add_record(std::int32_t offset, const char* name, int length)
{
    int size = static_cast<int>(sizeof offset) + length + 1;
    // Mark the end of a block that the record does not fit (see the header).
    int left = records_.free_bytes();
    // With under four bytes left not even the mark fits, so none is written. Real offsets are
    // never negative, which keeps -1 distinct.
    if (left < size && left >= static_cast<int>(sizeof offset))
    {
        const std::int32_t end_mark = -1;
        std::memcpy(records_.alloc(sizeof end_mark), &end_mark, sizeof end_mark);
    }
    char* record = static_cast<char*>(records_.alloc(size));
    std::memcpy(record, &offset, sizeof offset);
    std::memcpy(record + sizeof offset, name, static_cast<std::size_t>(length));
    record[sizeof offset + length] = '\0';
    ++count_;
}

void TextIndex::build(const String& file_name)
{
    // Cleared here as well, so that a failed open leaves an empty index rather than the old file's
    // records.
    records_.free_all();
    count_ = 0;
    file_name_ = text_file_name(file_name);
    MappedFile file;
    const char* data = static_cast<const char*>(file.open_read(file_name_, true));
    if (!data)
        return;
    build_from(file_name_, data, file.size());
    file.close();
}

void TextIndex::build_from(const String& file_name, const char* data, std::int64_t size)
{
    records_.free_all();
    count_ = 0;
    file_name_ = text_file_name(file_name);
    if (!data || size <= 0)
        return;
    records_.init(block_size);
    // Offsets are 32 bits: a line starting beyond that is not looked at.
    if (size > 0x7FFFFFFF)
        size = 0x7FFFFFFF;

    std::int64_t line_start = 0;
    for (std::int64_t i = 0; i < size; ++i)
    {
        if (data[i] != '\n')
            continue;
        const char* line = data + line_start;
        std::int64_t n = i - line_start;
        std::int32_t offset = static_cast<std::int32_t>(line_start);
        // Moved on before the tests below, so a rejected line still advances the start.
        line_start = i + 1;
        if (n > max_line)
            n = max_line;
        int first = 0;
        int last = static_cast<int>(n);
        while (first < last && line[first] == ' ')
            ++first;
        while (last > first && (line[last - 1] == ' ' || line[last - 1] == '\r'))
            --last;
        // Needs "#" and a capital letter. For "  #AB " and a carriage return, first is 2 and last
        // is 5, so the name length is 2.
        if (last - first < 2 || line[first] != '#' || !is_upper(line[first + 1]))
            continue;
        // A NUL inside the name ends it, as it ends the name's text anywhere else.
        const char* name = line + first + 1;
        const void* nul = std::memchr(name, 0, static_cast<std::size_t>(last - first - 1));
        int length = nul ? static_cast<int>(static_cast<const char*>(nul) - name) : last - first - 1;
        add_record(offset, name, length);
    }
}

int TextIndex::lookup(const String& file_name, const String& entry_name) const
{
    if (count_ == 0 || !text_file_name(file_name).same_text_nocase(file_name_, -1))
        return -1;
    const char* wanted = entry_name.chars();
    if (!wanted)
        wanted = "";
    // "#NAME" and "NAME" ask for the same entry.
    if (*wanted == '#')
        ++wanted;
    int found = -1;
    for_each(
        [&](std::int32_t offset, const char* name)
        {
            // Among equal names the first one visited wins.
            if (found < 0 && platform::win_stricmp(name, wanted) == 0)
                found = offset;
        });
    return found;
}
