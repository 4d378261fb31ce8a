// The options and files of the tools over written files (inspect, check, diff, preview, view),
// checked before any file is opened, so a mistake costs nothing.
#include "host/cli/options/toolsettings.h"
#include "host/cli/exitcodes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// As export refuses an output named neither .vn3 nor .vna: a wrong name is refused before
// anything is drawn, so no picture lands under a name that hides what it is.
void require_output_extension(const std::string& output, const std::string& extension, const char* why)
{
    const bool named =
        output.size() > extension.size() &&
        std::equal(extension.begin(), extension.end(), output.end() - long(extension.size()),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    if (!named)
        throw CommandError(exit_usage, output + ": the output is named " + extension + " (" + why + ")");
}

} // namespace

// The written files each tool takes, checked before any file is opened.
void finish_tool_settings(const std::string& command, const std::vector<std::string>& positional,
                          Settings& settings)
{
    settings.files = positional;
    const std::string see = " (see quorv " + command + " --help)";
    if (settings.command == Command::inspect && positional.size() != 1)
        throw CommandError(exit_usage, positional.empty() ? "inspect: no file given" + see
                                                          : "inspect: one file at a time: " + positional[0] +
                                                                " and " + positional[1]);
    if (settings.command == Command::check && positional.empty())
        throw CommandError(exit_usage, "check: no file given" + see);
    if (settings.command == Command::diff && positional.size() != 2)
        throw CommandError(exit_usage, "diff: two files to compare, " + std::to_string(positional.size()) +
                                           " given" + see);
    if (settings.command == Command::preview)
    {
        if (positional.size() != 1)
            throw CommandError(exit_usage, positional.empty() ? "preview: no mesh file given" + see
                                                              : "preview: one mesh file at a time: " +
                                                                    positional[0] + " and " + positional[1]);
        if (settings.output.empty())
            throw CommandError(exit_usage, "preview: no output picture given (-o SHEET.png)");
        require_output_extension(settings.output, ".png", "the sheet is a PNG picture");
        check_sheet_size("preview", settings.animation.empty() ? 1 : settings.frames + 1, settings);
    }
    if (settings.command == Command::view)
    {
        if (positional.empty())
            throw CommandError(exit_usage, "view: no mesh file given" + see);
        if (settings.output.empty())
            throw CommandError(exit_usage, "view: no output page given (-o PAGE.html)");
        require_output_extension(settings.output, ".html", "the page is an HTML file");
    }
}

void check_sheet_size(const std::string& command, long long cells, const Settings& settings)
{
    // The sheet is held whole in memory: 64 million pixels (192 MB) at most.
    const long long columns = static_cast<long long>(std::ceil(std::sqrt(double(cells))));
    const long long rows = (cells + columns - 1) / columns;
    if (columns * settings.cell_width * rows * settings.cell_height > 64LL * 1000 * 1000)
        throw CommandError(
            exit_usage,
            command + ": " + std::to_string(cells) + " pictures of " + std::to_string(settings.cell_width) +
                "x" + std::to_string(settings.cell_height) +
                " exceed the sheet's 64 million pixels; ask for fewer --frames or a smaller --size");
}
