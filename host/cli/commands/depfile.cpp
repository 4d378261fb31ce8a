#include "host/cli/commands/depfile.h"

#include "host/cli/exitcodes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{

std::string escaped(const std::string& path)
{
    std::string out;
    for (char c : path)
    {
        if (c == ' ' || c == '#')
            out += '\\';
        else if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

} // namespace

std::string depfile_text(const std::vector<std::string>& targets, const std::vector<std::string>& inputs)
{
    std::string text;
    for (size_t i = 0; i < targets.size(); ++i)
        text += (i ? " " : "") + escaped(targets[i]);
    text += ":";
    for (const std::string& input : inputs)
        text += " " + escaped(input);
    return text + "\n";
}

void write_depfile(const std::string& path, const std::vector<std::string>& targets,
                   const std::vector<std::string>& inputs)
{
    const std::string text = depfile_text(targets, inputs);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int error = errno;
    const bool closed = file && std::fclose(file) == 0;
    if (!written || !closed)
        throw CommandError(exit_output_folder, path + ": cannot write the dependency file: " +
                                                   std::strerror(error ? error : EIO));
}
