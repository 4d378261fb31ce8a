/*
 * Turns text, numbers and file findings into what the reports print, as plain text or JSON.
 * Strings pass through a byte scanner that copies what it accepts and writes the rest as \xNN,
 * while the JSON builders return values that json_text finally serialises. The functions share no
 * state, though make_printable rewrites its result in place.
 */
#include "host/tools/reportformat.h"

#include <cmath>
#include <cstdio>

namespace
{

// The length of the valid UTF-8 sequence at `at` (no overlong forms, no surrogates, nothing
// past U+10FFFF), or 0.
size_t utf8_length(const std::string& text, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                          : lead >= 0xE0                ? 3
                          : lead >= 0xC2 && lead < 0xE0 ? 2
                                                        : 0;
    // The caller keeps `at` below text.size(), so the subtraction cannot wrap, and a sequence cut
    // short by the end of the text gives 0.
    if (length == 0 || text.size() - at < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 0;
    const unsigned char second = static_cast<unsigned char>(text[at + 1]);
    // Some leads narrow the second byte: E0 80 80 would be overlong, ED A0 80 is the surrogate
    // U+D800, and F4 90 80 80 is U+110000.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

} // namespace

std::string printable(const std::string& text, bool keep_line_feeds)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();)
    {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if ((c >= 0x20 && c < 0x7F) || (c == '\n' && keep_line_feeds))
        {
            out += char(c);
            ++at;
            continue;
        }
        if (size_t length = c >= 0x80 ? utf8_length(text, at) : 0; length > 0)
        {
            out.append(text, at, length);
            at += length;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        out += escaped;
        // Only one byte is consumed, so the next is judged afresh: E2 41 becomes \xE2 followed by
        // A.
        ++at;
    }
    return out;
}

void make_printable(ToolResult& result, bool json)
{
    if (!json)
        result.report = printable(result.report, true);
    // A line feed inside an error becomes \x0A, so one error stays on one line.
    for (std::string& line : result.errors)
        line = printable(line, false);
}

std::string number_text(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", value == 0 ? 0.0 : value); // no "-0"
    return text;
}

std::string vector_text(const float* values, int count)
{
    std::string out = "(";
    for (int i = 0; i < count; ++i)
        out += (i ? ", " : "") + number_text(values[i]);
    return out + ")";
}

std::string grouped_count(std::uint64_t value)
{
    std::string digits = std::to_string(value), out;
    for (size_t i = 0; i < digits.size(); ++i)
    {
        // A comma goes where the digits left are a multiple of three: 12345 gets it at i = 2, with
        // 3 left. Without i > 0, 123 would become ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

nlohmann::ordered_json json_number(float value)
{
    return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json json_floats(const float* values, int count)
{
    // Starting from array() makes an empty list print as [] and not null.
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i)
        out.push_back(json_number(values[i]));
    return out;
}

nlohmann::ordered_json json_problems(const FileProblems& problems)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (int i = 0; i < problems.kept_count(); ++i)
    {
        const FileProblem& problem = problems.at(i);
        out.push_back({{"offset", problem.offset},
                       {"chunk", problem.chunk >= 0 ? nlohmann::ordered_json(problem.chunk)
                                                    : nlohmann::ordered_json(nullptr)},
                       {"message", problem.text}});
    }
    return out;
}

std::string json_text(const nlohmann::ordered_json& report)
{
    // Invalid UTF-8 in a bone name is replaced, not thrown on: the file is the user's.
    return report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
