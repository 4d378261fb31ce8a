#include "host/cli/messages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace
{

// The length of the valid UTF-8 sequence at text[at], or 0 when the bytes there are not one
// (overlong forms, surrogates and code points past U+10FFFF are not).
size_t utf8_sequence(const std::string& text, size_t at, uint32_t& code_point)
{
    const auto byte = [&](size_t n) { return static_cast<unsigned char>(text[at + n]); };
    const unsigned char lead = byte(0);
    size_t length;
    uint32_t minimum;
    if (lead < 0x80)
    {
        code_point = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, minimum = 0x80, code_point = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, minimum = 0x800, code_point = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, minimum = 0x10000, code_point = lead & 0x07u;
    else
        return 0;
    if (at + length > text.size())
        return 0;
    for (size_t n = 1; n < length; ++n)
    {
        if ((byte(n) & 0xC0) != 0x80)
            return 0;
        code_point = code_point << 6 | (byte(n) & 0x3Fu);
    }
    if (code_point < minimum || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
        return 0;
    return length;
}

void append_escaped(std::string& line, const std::string& text, size_t at, size_t length)
{
    static const char digits[] = "0123456789ABCDEF";
    for (size_t n = at; n < at + length; ++n)
    {
        const auto value = static_cast<unsigned char>(text[n]);
        line += "\\x";
        line += digits[value >> 4];
        line += digits[value & 15];
    }
}

void print(const char* kind, const std::string& message)
{
    std::fflush(stdout); // what was said before comes first when both streams share a terminal
    std::fprintf(stderr, "quorv: %s: %s\n", kind, bounded_line(message).c_str());
}

} // namespace

std::string bounded_line(const std::string& text, size_t limit)
{
    std::string line;
    size_t characters = 0, at = 0;
    while (at < text.size() && characters < limit)
    {
        uint32_t code_point = 0;
        const size_t length = utf8_sequence(text, at, code_point);
        // C0 and C1 controls and DEL: a newline, an escape sequence or a bell from the input
        // must not reach the terminal.
        const bool control =
            code_point < 0x20 || code_point == 0x7F || (code_point >= 0x80 && code_point < 0xA0);
        if (length == 0 || control)
            append_escaped(line, text, at, length ? length : 1);
        else
            line.append(text, at, length);
        at += length ? length : 1;
        ++characters;
    }
    if (at < text.size())
        line += " ... (" + std::to_string(text.size() - at) + " more bytes)";
    return line;
}

std::string bounded_lines(const std::string& text, size_t limit, size_t max_lines)
{
    std::string shown;
    size_t lines = 0, at = 0;
    while (at <= text.size() && lines < max_lines)
    {
        const size_t end = std::min(text.find('\n', at), text.size());
        // A line may end as on Windows, where the exporter's texts come from.
        const size_t cut = end > at && end < text.size() && text[end - 1] == '\r' ? end - 1 : end;
        shown += (lines++ ? "\n" : "") + bounded_line(text.substr(at, cut - at), limit);
        at = end + 1;
    }
    if (at < text.size())
    {
        const size_t more = size_t(std::count(text.begin() + long(at), text.end(), '\n')) + 1;
        shown += "\n... (" + std::to_string(more) + " more line" + (more == 1 ? ")" : "s)");
    }
    return shown;
}

void print_error(const std::string& message)
{
    print("error", message);
}

void print_warning(const std::string& message)
{
    print("warning", message);
}

void print_note(const std::string& message)
{
    print("note", message);
}
