// Reads any bytes as a text data file: lists its headers with TextIndex, then opens listed
// entries with the reader, with and without its index, searching from the start and from
// part-way through, and takes their lines apart as fields, numbers and rectangles.
//
// Every byte read costs the fuzzer's comparison hooks several calls, so the run is shaped to
// read the input a few times, not once per entry: the first, a middle and the last entry and
// one that is missing show every path of the search (found at once, found after the position,
// found only after the rewind, never found), and 16 lines show every way to take one apart.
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
    for (int lines = 0; lines < 16; ++lines)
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
    std::vector<std::string> listed;
    index.for_each(
        [&](std::int32_t offset, const char* entry)
        {
            g_sink += static_cast<unsigned>(offset);
            listed.emplace_back(entry);
        });
    std::vector<std::string> names;
    if (!listed.empty())
        names = {listed.front(), listed[listed.size() / 2], listed.back()};
    names.emplace_back("Missing");
    for (const std::string& entry : names)
        g_sink += static_cast<unsigned>(index.lookup(name, String(entry.c_str())));

    for (int indexed = 0; indexed < 2; ++indexed)
    {
        Text text;
        text.attach_block(name, block, static_cast<std::int64_t>(size));
        if (indexed)
            text.build_index(name);
        for (size_t n = 0; n < names.size(); ++n)
        {
            // The first is named afresh (a search from the start); the rest go on from where
            // the reader is, back to the start when the name is not after it.
            if (text.open_entry(n == 0 ? name : String(), String(names[n].c_str())) == 0)
                read_entry(text, static_cast<int>(n + indexed) % 3);
        }
        text.close();
    }

    std::free(block);
    platform::set_ui_driver(nullptr);
    return 0;
}
