/*
 * Turns joint and clip names into parts of file names that stay apart on disk. A name is first
 * made file-safe and cut, then numbered against those before it, and last put before the output's
 * extension. Numbering has to follow the cleaning, because two different names can clean or cut to
 * the same part.
 */
#include "host/cli/commands/skeletonoutputs.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace
{

constexpr size_t kRootBytes = 64;

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Compares ASCII ranges directly, so the answer does not hang on the C locale as std::isalnum's
// would.
bool file_safe(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

} // namespace

std::string file_safe_root(const std::string& root)
{
    if (root.empty())
        return "skeleton";
    std::string safe = root.substr(0, kRootBytes);
    for (char& c : safe)
        if (!file_safe(static_cast<unsigned char>(c)))
            c = '_';
    return safe;
}

namespace
{

// Every part once, whatever its letter case: a file system that ignores case would hold one.
std::vector<std::string> numbered(const std::vector<std::string>& parts)
{
    std::vector<std::string> out;
    std::set<std::string> taken; // in lower case
    for (const std::string& part : parts)
    {
        std::string name = part;
        // The insert both tests and reserves a name, so a suffix that is itself taken is passed
        // over: "a_2", "a", "a" give "a_2", "a", "a_3".
        for (int n = 2; !taken.insert(lower(name)).second; ++n)
            name = part + "_" + std::to_string(n);
        out.push_back(name);
    }
    return out;
}

} // namespace

std::string output_with_part(const std::string& output, const std::string& part)
{
    const size_t slash = output.find_last_of('/');
    const size_t dot = output.find_last_of('.');
    // A dot counts as the extension's only after the last slash: "x.y/a" has none, and "Walk"
    // gives "x.y/a_Walk".
    const size_t cut =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : output.size();
    return output.substr(0, cut) + "_" + part + output.substr(cut);
}

std::vector<std::string> clip_file_parts(const std::vector<std::string>& names,
                                         const std::vector<int>& indices)
{
    std::vector<std::string> parts;
    // The two lists run in parallel, so indices needs at least as many entries as names.
    for (size_t k = 0; k < names.size(); ++k)
        parts.push_back(names[k].empty() ? "clip" + std::to_string(indices[k]) : file_safe_root(names[k]));
    return numbered(parts);
}

std::vector<std::string> skeleton_outputs(const std::string& output, const std::vector<std::string>& roots)
{
    if (roots.size() < 2)
        return {output};
    std::vector<std::string> parts;
    for (const std::string& root : roots)
        parts.push_back(file_safe_root(root));
    std::vector<std::string> outputs;
    for (const std::string& part : numbered(parts))
        outputs.push_back(output_with_part(output, part));
    return outputs;
}
