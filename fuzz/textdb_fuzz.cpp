// Reads any bytes as a text data file: lists its headers with TextIndex, then opens every
// listed entry with the reader, with and without its index, and takes every line apart as
// fields, numbers and rectangles.
// Run: scripts/fuzz.sh 60, or build/fuzz/bin/fuzz_textdb -max_total_time=60 fuzz/seeds/textdb
#include "basic/text.h"
#include "basic/textindex.h"
#include "platform/messagebox.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

unsigned g_sink;

// Answers the reader's warnings without showing them.
class QuietDriver : public platform::UiDriver
{
public:
    int message_box(platform::WindowHandle, const char*, const char*, unsigned) override
    {
        return platform::id_ignore;
    }
};

void touch(const String& value)
{
    const char* p = value.chars();
    for (int i = 0; p && i < value.length(); ++i)
        g_sink += static_cast<unsigned char>(p[i]);
}

void read_entry(Text& text, int style)
{
    for (int lines = 0; lines < 64; ++lines)
    {
        if (style == 2)
        {
            TextRect rect;
            if (!text.get_rect(rect, lines % 2 ? "name" : nullptr))
                return;
            g_sink += static_cast<unsigned>(rect.left + rect.right + rect.top + rect.bottom);
            continue;
        }
        const String& line = text.next_line(style == 1);
        if (line.is_empty())
            return;
        touch(line);
        // Summed unsigned: the numbers are the file's and may be anything.
        g_sink += static_cast<unsigned>(text.next_int()) + static_cast<unsigned>(text.next_hex()) +
                  static_cast<unsigned>(text.next_binary()) + static_cast<unsigned>(text.next_scaled(7));
        touch(text.next_field());
        touch(text.rest_of_line());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static QuietDriver driver;
    platform::set_ui_driver(&driver);

    // An exact-size heap copy: the sanitizer then sees a read one byte past the input.
    char* block = static_cast<char*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(block, bytes, size);
    const String name("fuzz.txt");

    TextIndex index;
    index.build_from(name, block, static_cast<std::int64_t>(size));
    std::vector<std::string> names;
    index.for_each(
        [&](std::int32_t offset, const char* entry)
        {
            g_sink += static_cast<unsigned>(offset);
            if (names.size() < 8) // each entry is opened twice and read: a few show every path
                names.emplace_back(entry);
        });
    for (const std::string& entry : names)
        g_sink += static_cast<unsigned>(index.lookup(name, String(entry.c_str())));
    names.emplace_back("Missing");

    for (int indexed = 0; indexed < 2; ++indexed)
    {
        Text text;
        text.attach_block(name, block, static_cast<std::int64_t>(size));
        if (indexed)
            text.build_index(name);
        int style = 0;
        for (const std::string& entry : names)
        {
            // Named afresh every other time, so both the search from the start and the one
            // part-way through run.
            if (text.open_entry(style % 2 ? String() : name, String(entry.c_str())) == 0)
                read_entry(text, style % 3);
            ++style;
        }
        text.close();
    }

    std::free(block);
    platform::set_ui_driver(nullptr);
    return 0;
}
