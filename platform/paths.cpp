#include "platform/paths.h"

namespace platform
{

namespace
{
std::string& root_storage()
{
    static std::string root;
    return root;
}

bool is_separator(char c)
{
    return c == '\\' || c == '/';
}

bool is_drive_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
} // namespace

void set_drive_root(const char* directory)
{
    std::string root = directory ? directory : "";
    // "dir/" and "dir" name the same root; a lone "/" stays the file-system root.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    root_storage() = root;
}

const std::string& drive_root()
{
    return root_storage();
}

std::string native_path(const char* path)
{
    if (!path)
        return std::string();
    if (path[0] == '/')
        return path;

    const char* rest = path;
    bool rooted = false;
    if (is_drive_letter(path[0]) && path[1] == ':')
    {
        // "c:\x" and the drive-relative "c:x" both land in the drive's directory.
        rest = path + 2;
        rooted = true;
    }
    else if (path[0] == '\\')
    {
        rooted = true;
    }
    if (rooted)
        while (is_separator(*rest))
            ++rest;

    std::string out;
    if (rooted && !root_storage().empty())
    {
        out = root_storage();
        if (out.back() != '/')
            out += '/';
    }
    for (const char* p = rest; *p; ++p)
        out += *p == '\\' ? '/' : *p;
    if (out.empty())
        out.push_back('.');
    return out;
}

} // namespace platform
