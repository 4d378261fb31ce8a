#include "platform/profilefile.h"

#include "platform/paths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// The file is read whole on every call and parsed into lines that keep their own bytes
// (terminator included), so a write changes only the line it must and leaves everything
// else, comments and odd bytes too, exactly as it was.

namespace platform
{

namespace
{

enum class LineKind
{
    blank,
    comment,
    section,
    entry,
    other
};

struct Line
{
    std::string raw; // the bytes of the line, terminator included
    LineKind kind = LineKind::blank;
    std::string name;  // section name or key, trimmed
    std::string value; // the entry's value, trimmed
};

struct ProfileText
{
    std::vector<Line> lines;
    std::string eol = "\n"; // the file's own line end, used for lines we add
    std::string mark;       // a UTF-8 byte-order mark in front of the first line, kept on writing
};

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string trimmed(const char* begin, const char* end)
{
    while (begin < end && is_space(*begin))
        ++begin;
    while (end > begin && is_space(end[-1]))
        --end;
    return std::string(begin, end);
}

std::string trimmed(const char* text)
{
    return text ? trimmed(text, text + std::strlen(text)) : std::string();
}

bool same_name(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

void classify(Line& line)
{
    // Everything after a zero byte is not text; it stays in `raw` but is never matched or returned.
    const char* begin = line.raw.data();
    const char* end = begin + std::strlen(begin);
    if (end > begin + line.raw.size())
        end = begin + line.raw.size();
    while (end > begin && (end[-1] == '\n' || end[-1] == '\r'))
        --end;
    while (begin < end && is_space(*begin))
        ++begin;

    if (begin == end)
    {
        line.kind = LineKind::blank;
        return;
    }
    if (*begin == ';')
    {
        line.kind = LineKind::comment;
        return;
    }
    if (*begin == '[')
    {
        const char* close = end;
        while (close > begin + 1 && close[-1] != ']')
            --close;
        const char* name_end = close > begin + 1 ? close - 1 : end;
        line.kind = LineKind::section;
        line.name = trimmed(begin + 1, name_end);
        return;
    }
    const void* found = std::memchr(begin, '=', static_cast<size_t>(end - begin));
    if (!found)
    {
        line.kind = LineKind::other;
        return;
    }
    const char* equals = static_cast<const char*>(found);
    line.kind = LineKind::entry;
    line.name = trimmed(begin, equals);
    line.value = trimmed(equals + 1, end);
}

ProfileText parse(const std::string& bytes)
{
    ProfileText text;
    size_t start = 0;
    // A UTF-8 byte-order mark is not part of the first line.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    {
        text.mark = bytes.substr(0, 3);
        start = 3;
    }
    bool eol_known = false;
    // A line each, made once: the file is parsed on every call.
    text.lines.reserve(static_cast<size_t>(std::count(bytes.begin() + long(start), bytes.end(), '\n')) + 1);
    while (start < bytes.size())
    {
        size_t newline = bytes.find('\n', start);
        size_t stop = newline == std::string::npos ? bytes.size() : newline + 1;
        Line line;
        line.raw.assign(bytes, start, stop - start);
        if (!eol_known && newline != std::string::npos)
        {
            text.eol = newline > start && bytes[newline - 1] == '\r' ? "\r\n" : "\n";
            eol_known = true;
        }
        classify(line);
        text.lines.push_back(std::move(line));
        start = stop;
    }
    return text;
}

bool read_whole(const std::string& path, std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    std::fclose(file);
    return true;
}

ProfileStore* g_store = nullptr;

ProfileText load(const char* file)
{
    std::string bytes;
    if (g_store)
        g_store->read(native_path(file), bytes);
    else
        read_whole(native_path(file), bytes);
    return parse(bytes);
}

// Calls `visit(index)` for every line inside the sections called `section`, in file order;
// entries before the first section belong to no name.
template <typename Visit>
void for_each_in_section(const ProfileText& text, const std::string& section, Visit visit)
{
    bool inside = false;
    for (size_t i = 0; i < text.lines.size(); ++i)
    {
        const Line& line = text.lines[i];
        if (line.kind == LineKind::section)
        {
            inside = same_name(line.name, section);
            continue;
        }
        if (inside && !visit(i))
            return;
    }
}

// Copies `value` into out with the truncation rule of the value reads: at most size - 1
// characters and a zero; returns the characters copied.
unsigned copy_value(const std::string& value, char* out, unsigned size)
{
    if (!out || size == 0)
        return 0;
    size_t count = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(out, value.data(), count);
    out[count] = '\0';
    return static_cast<unsigned>(count);
}

// A list of names, each ended by a zero and the whole by a second zero. When it does not fit,
// the names that fit are kept, the last one cut, and size - 2 is returned, as the system does.
unsigned copy_list(const std::vector<std::string>& names, char* out, unsigned size)
{
    if (!out || size == 0)
        return 0;
    if (size == 1)
    {
        out[0] = '\0';
        return 0;
    }
    size_t used = 0;
    for (const std::string& name : names)
    {
        if (used + name.size() + 1 > size - 1)
        {
            // `used` may already be size - 1 (every name so far fitted exactly): then nothing
            // of this one fits.
            size_t fit = used < size - 2 ? size - 2 - used : 0;
            std::memcpy(out + used, name.data(), fit);
            out[size - 2] = '\0';
            out[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(out + used, name.data(), name.size());
        used += name.size();
        out[used++] = '\0';
    }
    out[used] = '\0';
    if (used == 0 && size > 1)
        out[1] = '\0';
    return static_cast<unsigned>(used);
}

std::string unquoted(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool save(const char* file, const ProfileText& text)
{
    std::string path = native_path(file);
    if (g_store)
    {
        std::string bytes = text.mark;
        for (const Line& line : text.lines)
            bytes += line.raw;
        return g_store->write(path, bytes);
    }
    // Written beside the file and renamed over it, so a failed write never leaves half a file.
    std::string temporary = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out)
        return false;
    bool ok = std::fwrite(text.mark.data(), 1, text.mark.size(), out) == text.mark.size();
    for (const Line& line : text.lines)
        ok = ok && std::fwrite(line.raw.data(), 1, line.raw.size(), out) == line.raw.size();
    ok = std::fclose(out) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok)
        std::remove(temporary.c_str());
    return ok;
}

Line make_line(const std::string& raw, const std::string& eol)
{
    Line line;
    line.raw = raw + eol;
    classify(line);
    return line;
}

void end_last_line(ProfileText& text)
{
    if (!text.lines.empty() && text.lines.back().raw.back() != '\n')
        text.lines.back().raw += text.eol;
}

} // namespace

unsigned get_private_profile_string(const char* section, const char* key, const char* default_value,
                                    char* out, unsigned size, const char* file)
{
    if (!out || size == 0)
        return 0;
    ProfileText text = load(file);

    if (!section)
    {
        std::vector<std::string> names;
        for (const Line& line : text.lines)
            if (line.kind == LineKind::section)
                names.push_back(line.name);
        return copy_list(names, out, size);
    }
    std::string wanted_section = trimmed(section);
    if (!key)
    {
        std::vector<std::string> names;
        for_each_in_section(text, wanted_section,
                            [&](size_t i)
                            {
                                if (text.lines[i].kind == LineKind::entry)
                                    names.push_back(text.lines[i].name);
                                return true;
                            });
        return copy_list(names, out, size);
    }

    std::string wanted_key = trimmed(key);
    const Line* found = nullptr;
    for_each_in_section(text, wanted_section,
                        [&](size_t i)
                        {
                            const Line& line = text.lines[i];
                            if (line.kind == LineKind::entry && same_name(line.name, wanted_key))
                            {
                                found = &line;
                                return false;
                            }
                            return true;
                        });
    if (found)
        return copy_value(unquoted(found->value), out, size);

    // The default loses its trailing blanks, as the system's reader does.
    std::string fallback = default_value ? default_value : "";
    while (!fallback.empty() && is_space(fallback.back()))
        fallback.pop_back();
    return copy_value(fallback, out, size);
}

int get_private_profile_int(const char* section, const char* key, int default_value, const char* file)
{
    char text[64];
    if (get_private_profile_string(section, key, "", text, sizeof text, file) == 0)
        return default_value;
    // Leading blanks, an optional sign, then decimal digits; anything else ends the number.
    const char* p = text;
    while (is_space(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    unsigned value = 0;
    while (*p >= '0' && *p <= '9')
        value = value * 10u + static_cast<unsigned>(*p++ - '0');
    return static_cast<int>(negative ? 0u - value : value);
}

bool write_private_profile_string(const char* section, const char* key, const char* value, const char* file)
{
    if (!section || !file)
        return false;
    ProfileText text = load(file);
    std::string wanted_section = trimmed(section);

    if (!key)
    {
        // No key: the whole section goes, header and lines.
        ProfileText kept;
        kept.eol = text.eol;
        kept.mark = text.mark;
        bool inside = false;
        for (Line& line : text.lines)
        {
            if (line.kind == LineKind::section)
                inside = same_name(line.name, wanted_section);
            if (!inside)
                kept.lines.push_back(std::move(line));
        }
        if (kept.lines.size() == text.lines.size())
            return true; // no such section: the file stays as it is (or absent)
        return save(file, kept);
    }

    std::string wanted_key = trimmed(key);
    // A value is one line: what follows a line end would read back as further lines (even as
    // a section header), so it is not written. Reading back gives the same first line.
    std::string line_value;
    if (value)
        line_value.assign(value, std::strcspn(value, "\r\n"));
    size_t found = text.lines.size();
    size_t last_content = text.lines.size(); // last non-blank line of the first such section
    size_t header = text.lines.size();
    bool inside = false;
    bool first_section_done = false;
    for (size_t i = 0; i < text.lines.size(); ++i)
    {
        const Line& line = text.lines[i];
        if (line.kind == LineKind::section)
        {
            if (inside)
                first_section_done = true;
            inside = same_name(line.name, wanted_section);
            if (inside && header == text.lines.size())
            {
                header = i;
                last_content = i;
            }
            continue;
        }
        if (!inside)
            continue;
        if (line.kind == LineKind::entry && same_name(line.name, wanted_key))
        {
            found = i;
            break;
        }
        if (!first_section_done && line.kind != LineKind::blank)
            last_content = i;
    }

    if (found < text.lines.size())
    {
        if (!value)
            text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(found));
        else
        {
            const std::string& raw = text.lines[found].raw;
            std::string eol = raw.size() >= 2 && raw.compare(raw.size() - 2, 2, "\r\n") == 0 ? "\r\n"
                              : !raw.empty() && raw.back() == '\n'                           ? "\n"
                                                                                             : "";
            // The key keeps the spelling the file gave it.
            text.lines[found] = make_line(text.lines[found].name + "=" + line_value, eol);
        }
        return save(file, text);
    }
    if (!value)
        return true; // nothing to delete; the file stays as it is

    Line entry = make_line(wanted_key + "=" + line_value, text.eol);
    if (header < text.lines.size())
    {
        size_t at = last_content + 1;
        if (at == text.lines.size())
            end_last_line(text);
        else if (text.lines[last_content].raw.back() != '\n')
            text.lines[last_content].raw += text.eol;
        text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    }
    else
    {
        end_last_line(text);
        if (!text.lines.empty() && text.lines.back().kind != LineKind::blank)
            text.lines.push_back(make_line("", text.eol));
        text.lines.push_back(make_line("[" + wanted_section + "]", text.eol));
        text.lines.push_back(std::move(entry));
    }
    return save(file, text);
}

void set_profile_store(ProfileStore* store)
{
    g_store = store;
}

} // namespace platform
