#include "host/cli/commands/depfile.h"

#include "host/cli/exitcodes.h"
#include "platform/lasterror.h"
#include "platform/outputfile.h"

namespace
{

bool needs_backslash(char c, bool target)
{
    return c == ' ' || c == '\t' || c == '#' || c == ':' || (target && c == '%');
}

// A name as Make and Ninja read it back. Backslashes are literal unless they come before a
// character escaped with one: those are doubled.
std::string escaped(const std::string& path, bool target)
{
    std::string out;
    size_t backslashes = 0;
    for (char c : path)
    {
        if (c == '\\')
        {
            ++backslashes;
            continue;
        }
        const bool escape = needs_backslash(c, target);
        out.append(escape ? 2 * backslashes : backslashes, '\\');
        backslashes = 0;
        if (escape)
            out += '\\';
        else if (c == '$')
            out += '$';
        out += c;
    }
    out.append(backslashes, '\\'); // none: a name ending in one is refused
    return out;
}

// A line break ends the rule, and a backslash ending a name joins it to the next (or, doubled,
// stays two backslashes for Make): neither can be said.
void check_expressible(const std::string& path)
{
    const char* what = path.find_first_of("\n\r") != std::string::npos ? "a line break"
                       : !path.empty() && path.back() == '\\'          ? "a backslash at its end"
                                                                       : nullptr;
    if (what)
        throw CommandError(exit_usage,
                           "--depfile: " + path + ": a file name with " + what +
                               " cannot be written for Make; rename the file or leave out --depfile");
}

} // namespace

void check_depfile_names(const std::vector<std::string>& targets, const std::vector<std::string>& inputs)
{
    for (const std::string& target : targets)
        check_expressible(target);
    for (const std::string& input : inputs)
        check_expressible(input);
}

std::string depfile_text(const std::vector<std::string>& targets, const std::vector<std::string>& inputs)
{
    check_depfile_names(targets, inputs);
    std::string text;
    for (size_t i = 0; i < targets.size(); ++i)
        text += (i ? " " : "") + escaped(targets[i], true);
    text += ":";
    for (const std::string& input : inputs)
        text += " " + escaped(input, false);
    return text + "\n";
}

void write_depfile(const std::string& path, const std::vector<std::string>& targets,
                   const std::vector<std::string>& inputs)
{
    const std::string text = depfile_text(targets, inputs);
    // Never in place: a link planted at the name is replaced, not followed.
    if (!platform::write_file_replacing(path.c_str(), text.data(), text.size()))
        throw CommandError(exit_output_folder, path + ": cannot write the dependency file: " +
                                                   platform::error_words(platform::last_error()) +
                                                   "; nothing was written");
}
