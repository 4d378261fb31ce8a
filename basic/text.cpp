/*
 * Finds named entries in text data files and hands out their lines and fields in order.
 * `open_entry` places `file_` at an entry's body, through the offsets of `build_index` if the file
 * was indexed, otherwise by scanning for the header. `next_line` then fills `remainder_`, and the
 * field methods consume that from the left into `field_`, so the order is entry, line, fields. The
 * returned strings are references to these members and change with later calls.
 */
#include "basic/text.h"

#include "basic/profiler.h"
#include "basic/runtimereporter.h"
#include "platform/debugoutput.h"

#include <cstdint>

namespace
{

constexpr std::int64_t max_offset = 0x7FFFFFFF;

// While true, `get_rect` does not report a differing name. It is shared by all readers.
bool g_rect_name_flag = false;

// The "#" must be the very first character: callers test before removing leading spaces, so an
// indented "#" is body text.
bool is_header(const String& line)
{
    return line.char_at(0) == '#';
}

} // namespace

String text_file_name(const String& name)
{
    String result(name);
    int dot = name.find_last('.');
    int slash = name.find_last('/') > name.find_last('\\') ? name.find_last('/') : name.find_last('\\');
    // A dot counts only after the last separator: "a.b/c" has its dot at 1 and slash at 3 and
    // becomes "a.b/c.txt". With neither, both are -1 and the ending is added too.
    if (name.is_set() && dot <= slash)
        result.append(".txt");
    return result;
}

Text& text_reader()
{
    static Text reader;
    return reader;
}

// The array holds plain pointers, so the indexes this reader owns are deleted one by one. An
// attached block stays the caller's.
Text::~Text()
{
    close();
    for (int i = 0; i < indexes_.count(); ++i)
        delete indexes_.data()[i];
    indexes_.clear();
}

// Only one block is held; another call replaces it. It takes effect at the next open, and an index
// already built for the name is not rebuilt, so attach before indexing.
void Text::attach_block(const String& name, const char* data, std::int64_t size)
{
    block_name_ = data ? text_file_name(name) : String();
    block_ = data;
    block_size_ = data ? size : 0;
}

bool Text::open_stream(TextFile& stream, const String& name) const
{
    if (block_ && name.same_text_nocase(block_name_, -1))
    {
        stream.open_block(block_, block_size_);
        return true;
    }
    return stream.open(name);
}

// `file_name_` and the indexes are kept, so `open_entry` with an empty file name can reopen the
// same file.
void Text::close()
{
    file_.close();
    position_ = 0;
}

const TextFileIndex* Text::index_for(const String& file_name) const
{
    for (int i = 0; i < indexes_.count(); ++i)
    {
        const TextFileIndex* index = indexes_.data()[i];
        if (index->file_name.same_text_nocase(file_name, -1))
            return index;
    }
    return nullptr;
}

// Reads through a stream of its own, so the place reached in `file_` is not disturbed.
int Text::build_index(const String& file_name)
{
    String name = text_file_name(file_name);
    if (index_for(name))
        return 0;
    TextFile stream;
    if (!open_stream(stream, name))
        return 1;
    TextFileIndex* index = new TextFileIndex;
    if (!index)
        return 1;
    index->file_name = name;
    index->file_name.hash();

    String line;
    int run_start = -1; // first entry of the current run of headers
    while (stream.read_line(line))
    {
        std::int64_t after = stream.tell();
        if (after > max_offset)
            break;
        line.trim_trailing(' ');
        if (!is_header(line))
        {
            // Any other line ends the run, even an empty one or a comment.
            run_start = -1;
            continue;
        }
        int added = index->entries.add();
        if (added < 0)
            break;
        TextEntry& entry = index->entries.at(added);
        line.copy_range_into(entry.name, 1, -1);
        entry.name.hash();
        if (run_start < 0)
            run_start = added;
        // Every name of the run points after its last header.
        for (int i = run_start; i <= added; ++i)
            index->entries.at(i).offset = static_cast<std::int32_t>(after);
    }
    if (indexes_.add(index) < 0)
    {
        delete index;
        return 1;
    }
    return 0;
}

// Lines can only be recognised after reading them, so the offset before each is kept and the first
// non-header line is given back by seeking.
void Text::skip_header_run()
{
    String line;
    for (;;)
    {
        std::int64_t before = file_.tell();
        if (!file_.read_line(line))
            return;
        if (!is_header(line))
        {
            file_.seek(before);
            return;
        }
    }
}

int Text::open_entry(const String& file_name, const String& entry_name)
{
    ProfileScope scope(text_entry_section);
    bool was_open = false;
    if (file_name.is_set())
    {
        file_name_ = text_file_name(file_name);
        close();
        if (!open_stream(file_, file_name_))
            return 1;
    }
    else if (file_.is_open())
    {
        // The search will start part-way through the file, which is what makes a second pass from
        // the top worthwhile.
        was_open = true;
    }
    else
    {
        position_ = 0;
        if (!open_stream(file_, file_name_))
            return 1;
    }
    remainder_.clear();
    if (entry_name.is_empty())
        return 0;

    if (const TextFileIndex* index = index_for(file_name_))
    {
        // Starts after the last entry found and does not wrap round. On failure the file stays
        // open and `position_` is unchanged.
        for (int i = position_; i < index->entries.count(); ++i)
        {
            const TextEntry& entry = index->entries.at(i);
            if (entry.name.equals_hashed(entry_name))
            {
                position_ = i + 1;
                file_.seek(entry.offset);
                return 0;
            }
        }
        return 1;
    }

    String header("#");
    header.append(entry_name);
    bool rewound = false;
    for (;;)
    {
        if (!file_.read_line(line_))
        {
            // A search that began part-way through the file looks at its start once more.
            if (was_open && !rewound)
            {
                // Also finds a header that `next_line` already consumed when it ended the previous
                // entry. `rewound` limits the search to one restart.
                file_.rewind();
                rewound = true;
                continue;
            }
            close();
            return 1;
        }
        line_.trim_trailing(' ');
        if (line_.same_text_nocase(header, -1))
        {
            remainder_ = line_;
            skip_header_run();
            return 0;
        }
    }
}

const String& Text::next_line(bool raw)
{
    ProfileScope entry_scope(text_entry_section);
    ProfileScope line_scope(text_line_section);
    for (;;)
    {
        // The header that ends an entry has been consumed by now, so a further call would read on
        // into the next body. Callers stop at the first empty result.
        if (!file_.read_line(line_) || (!raw && is_header(line_)))
        {
            remainder_.clear();
            return remainder_;
        }
        line_.trim_leading(' ');
        if (!raw && line_.char_at(0) == ';')
            continue;
        line_.trim_trailing(' ');
        if (line_.is_empty())
            continue;
        remainder_ = line_;
        return remainder_;
    }
}

// "a, b" gives "a", then "b", then empty texts. An empty field and a used-up line look the same to
// the caller, and the number readers turn both into 0.
const String& Text::next_field()
{
    int comma = remainder_.find(',');
    if (comma < 0)
    {
        field_ = remainder_;
        remainder_.clear();
    }
    else
    {
        remainder_.copy_first(field_, comma);
        remainder_.skip(comma + 1);
    }
    field_.trim(' ');
    return field_;
}

const String& Text::rest_of_line()
{
    field_ = remainder_;
    remainder_.clear();
    field_.trim(' ');
    return field_;
}

int Text::next_int()
{
    return next_field().to_int(0);
}

int Text::next_hex()
{
    return next_field().parse_hex(0);
}

int Text::next_binary()
{
    return next_field().parse_binary(0);
}

int Text::next_scaled(int x)
{
    return next_field().scale_by_ratio(x);
}

bool Text::get_rect(TextRect& rect, const char* name)
{
    if (next_line(false).is_empty())
        return false;
    // `first` refers to `field_`, so the name must be checked before `next_int` overwrites it.
    const String& first = next_field();
    if (name && *name && !first.equals(name) && !g_rect_name_flag)
    {
        String message("Text::get_rect--");
        message.append("Name (");
        message.append(name);
        message.append(") doesn't match entry");
        if (run_time_reporter().report(message, __LINE__, String::constant("basic/text"), g_rect_name_flag,
                                       RunTimeReporter::warning) == 1)
            platform::debug_break();
    }
    // Wrapping sums: the fields are outside input.
    std::uint32_t x = static_cast<std::uint32_t>(next_int());
    std::uint32_t y = static_cast<std::uint32_t>(next_int());
    std::uint32_t w = static_cast<std::uint32_t>(next_int());
    std::uint32_t h = static_cast<std::uint32_t>(next_int());
    // Only the low 16 bits are kept. "box,10,20,30,5" gives left 10, right 40, top 20, bottom 25.
    rect.left = static_cast<std::int16_t>(x);
    rect.right = static_cast<std::int16_t>(x + w);
    rect.top = static_cast<std::int16_t>(y);
    rect.bottom = static_cast<std::int16_t>(y + h);
    return true;
}
