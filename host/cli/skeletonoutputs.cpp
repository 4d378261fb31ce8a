/*
 * Derives one output path per skeleton from the path asked for, by putting the root's name, made
 * fit for a file name, before the extension; with fewer than two roots the path comes back
 * unchanged.
 */
#include "host/cli/skeletonoutputs.h"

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

std::vector<std::string> skeleton_outputs(const std::string& output, const std::vector<std::string>& roots)
{
    if (roots.size() < 2)
        return {output};
    const size_t slash = output.find_last_of('/');
    const size_t dot = output.find_last_of('.');
    // A dot before the last slash belongs to a folder: out.d/hero is cut at its end, out/hero.vn3
    // before .vn3.
    const size_t cut =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : output.size();
    std::vector<std::string> outputs;
    std::set<std::string> taken; // in lower case
    for (const std::string& root : roots)
    {
        const std::string safe = file_safe_root(root);
        std::string name = safe;
        // Comparing in lower case keeps files apart where the file system ignores case: roots Hip
        // and hip give Hip and hip_2.
        for (int n = 2; !taken.insert(lower(name)).second; ++n)
            name = safe + "_" + std::to_string(n);
        outputs.push_back(output.substr(0, cut) + "_" + name + output.substr(cut));
    }
    return outputs;
}
