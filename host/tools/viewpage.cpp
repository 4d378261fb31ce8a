/*
 * Builds a viewer page as one string with the files' bytes inside it. make_view_page runs the
 * check on every path first and goes on only if it passes; it then reads each file into an entry
 * of a JSON array and puts the title, the scripts and a start call with that array into the
 * template. The page is cleared at the start and filled at the end, so each early return leaves it
 * empty.
 */
#include "host/tools/viewpage.h"

#include "host/tools/check.h"
#include "host/tools/preview.h"
#include "host/tools/viewassets.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{

// Text for a JSON string inside a script element: the markup's own characters as escapes,
// so no name can end the script.
std::string json_string(const std::string& text)
{
    std::string out = "\"";
    // Unsigned, so that bytes from 0x80 up are not taken for control characters; they pass through
    // unchanged, which keeps UTF-8 names whole.
    for (unsigned char c : text)
    {
        if (c == '"' || c == '\\')
            out += {'\\', char(c)};
        else if (c < 0x20 || c == '<' || c == '>' || c == '&')
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        }
        else
            out += char(c);
    }
    return out + "\"";
}

// Escapes for text between tags; quotes are left alone, so the result does not suit an attribute
// value.
std::string html_text(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    return out;
}

std::string file_name(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool read_bytes(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void replace_once(std::string& text, const std::string& mark, const std::string& with)
{
    // Only the first mark is replaced, and a text without the mark is left as it is.
    const size_t at = text.find(mark);
    if (at != std::string::npos)
        text.replace(at, mark.size(), with);
}

} // namespace

std::string base64_of(const std::string& bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every started group of three bytes takes four characters, so 4 bytes need 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        const size_t left = bytes.size() - i;
        // Without the cast, a byte above 127 could be a negative char, and its sign bits would
        // spoil word and the table index.
        const unsigned a = static_cast<unsigned char>(bytes[i]);
        const unsigned b = left > 1 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const unsigned c = left > 2 ? static_cast<unsigned char>(bytes[i + 2]) : 0;
        // Missing bytes count as zero and their digits become '='. The single byte "M" (77) gives
        // 19 and 16, so "TQ==".
        const unsigned word = a << 16 | b << 8 | c;
        out += digits[word >> 18];
        out += digits[(word >> 12) & 63];
        out += left > 1 ? digits[(word >> 6) & 63] : '=';
        out += left > 2 ? digits[word & 63] : '=';
    }
    return out;
}

ToolResult make_view_page(const ViewOptions& options, std::string& page)
{
    page.clear();
    // The mesh goes first; the loop below tells it from the animations by index 0.
    std::vector<std::string> paths{options.mesh};
    paths.insert(paths.end(), options.animations.begin(), options.animations.end());
    ToolResult result = run_check(paths, false);
    if (result.status != tool_fine)
    {
        // The findings as check prints them (the unreadable files are among the errors already).
        std::istringstream lines(result.report);
        // Keeps the lines that do not end in ": ok". The length test comes first because size() -
        // 4 would wrap around on a shorter line.
        for (std::string line; std::getline(lines, line);)
            if (line.size() < 4 || line.compare(line.size() - 4, 4, ": ok") != 0)
                result.errors.push_back(line);
        result.report.clear();
        return result;
    }
    result.report.clear();

    std::string files = "[";
    std::vector<std::string> clips;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        std::string bytes;
        // The check has already passed, but the file is opened again here and may have gone since.
        if (!read_bytes(paths[i], bytes))
        {
            result.errors.push_back(paths[i] + ": cannot be read");
            result.status = tool_unreadable;
            return result;
        }
        // The mesh has an empty clip name. If three animations all give "walk", they become
        // "walk", "walk (2)" and "walk (3)".
        std::string clip = i == 0 ? "" : clip_name_of(paths[i]);
        // Two files of one name stay two clips.
        for (int n = 2; i > 0 && std::find(clips.begin(), clips.end(), clip) != clips.end(); ++n)
            clip = clip_name_of(paths[i]) + " (" + std::to_string(n) + ")";
        clips.push_back(clip);
        // The base64 text needs no json_string: its alphabet has no quote, backslash or markup
        // character.
        files += std::string(i ? ",\n" : "") + "{\"kind\":" + (i == 0 ? "\"mesh\"" : "\"animation\"") +
                 ",\"name\":" + json_string(file_name(paths[i])) + ",\"clip\":" + json_string(clip) +
                 ",\"data\":\"" + base64_of(bytes) + "\"}";
    }
    files += "]";

    std::string scripts;
    for (int i = 0; i < view_script_count; ++i)
        scripts += std::string("<script>\n") + view_scripts[i].text + "</script>\n";
    // The start call comes last, after the scripts it relies on.
    scripts += "<script>\nquorvView.start(" + files + ");\n</script>";
    page = view_page_template;
    replace_once(page, "@TITLE@", html_text("quorv view: " + file_name(options.mesh)));
    replace_once(page, "@SCRIPTS@", scripts);
    return result;
}
