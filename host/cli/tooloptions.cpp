// The options and files of the tools over written files (inspect, check, diff, preview),
// checked before any file is opened, so a mistake costs nothing.
#include "host/cli/exitcodes.h"
#include "host/cli/toolcommands.h"
#include "host/tools/sheet.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

// A whole number in [least, most], or a usage error naming the option.
int parse_count(const std::string& option, const std::string& value, int least, int most)
{
    size_t used = 0;
    long number = 0;
    try
    {
        // stol stops at the first character that is no digit and reports how many it took: "12x"
        // leaves used at 2 of 3, which the test below refuses.
        number = std::stol(value, &used);
    }
    catch (const std::exception&)
    {
        // Text without a number, the empty string included, and a number too large for long both
        // arrive here; zero sends them to the same error as a value out of range.
        used = 0;
    }
    if (used == 0 || used != value.size() || number < least || number > most)
        throw CommandError(exit_usage, option + " " + value + ": expected a whole number from " +
                                           std::to_string(least) + " to " + std::to_string(most));
    return static_cast<int>(number);
}

} // namespace

// Checks each value on its own and stores it; a name outside this chain changes nothing. Rules
// that join several options, such as the sheet's size, wait for finish_tool_settings, which must
// therefore run after the last option.
void parse_tool_option(const std::string& name, const std::string& value, Settings& settings)
{
    if (name == "--json")
        settings.json = true;
    else if (name == "--bones")
        settings.bones_only = true;
    else if (name == "--mesh")
        settings.names_from = value;
    else if (name == "--animation")
        settings.animation = value;
    else if (name == "--report")
        settings.report = value;
    else if (name == "--preview")
        settings.preview = value;
    else if (name == "--view")
    {
        // The parsed view serves only to test the value; the settings keep the text as given.
        SheetView view;
        if (!parse_sheet_view(value, view))
            throw CommandError(exit_usage,
                               "--view " + value +
                                   ": expected front, back, left, right, top or an azimuth in degrees");
        settings.sheet_view = value;
    }
    else if (name == "--frames")
        settings.frames = parse_count(name, value, 1, 256);
    else if (name == "--tolerance")
    {
        size_t used = 0;
        try
        {
            settings.tolerance = std::stod(value, &used);
        }
        catch (const std::exception&)
        {
            used = 0;
        }
        // Written as a negated >= so that "nan", which stod accepts, is refused along with
        // negative numbers; "inf" passes that comparison and needs its own test.
        if (used == 0 || used != value.size() || !(settings.tolerance >= 0) || std::isinf(settings.tolerance))
            throw CommandError(exit_usage, "--tolerance " + value + ": expected a number, 0 or more");
    }
    else if (name == "--size")
    {
        // The first x splits the value: 256x128 gives 256 and 128, while 256x128x2 hands "128x2"
        // to the second parse_count, which refuses it.
        size_t x = value.find('x');
        if (x == std::string::npos)
            throw CommandError(exit_usage,
                               "--size " + value + ": expected WIDTHxHEIGHT, for example 256x256");
        // A sheet is at most 256 + 1 pictures; 2048 pixels a side keeps it within reason.
        settings.cell_width = parse_count("--size", value.substr(0, x), 16, 2048);
        settings.cell_height = parse_count("--size", value.substr(x + 1), 16, 2048);
    }
}

// The written files each tool takes, checked before any file is opened.
void finish_tool_settings(const std::string& command, const std::vector<std::string>& positional,
                          Settings& settings)
{
    settings.files = positional;
    const std::string see = " (see quorv " + command + " --help)";
    // In the size checks below, positional[1] is read only when the list is neither empty nor of
    // length one, so it exists.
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
        // Without an animation the sheet holds one picture; with one it holds a picture more than
        // the frames, so --frames 8 gives 9. This relies on --frames and --size being parsed
        // already.
        check_sheet_size("preview", settings.animation.empty() ? 1 : settings.frames + 1, settings);
    }
    if (settings.command == Command::view)
    {
        if (positional.empty())
            throw CommandError(exit_usage, "view: no mesh file given" + see);
        if (settings.output.empty())
            throw CommandError(exit_usage, "view: no output page given (-o PAGE.html)");
    }
}

// Lays the cells out in a grid as near to square as whole columns allow; cells must be at least 1,
// since the column count is a divisor.
void check_sheet_size(const std::string& command, long long cells, const Settings& settings)
{
    // The sheet is held whole in memory: 64 million pixels (192 MB) at most.
    const long long columns = static_cast<long long>(std::ceil(std::sqrt(double(cells))));
    // Rounds up so that a part-filled last row counts whole: 5 cells take 3 columns and (5 + 2) /
    // 3 = 2 rows.
    const long long rows = (cells + columns - 1) / columns;
    // The whole grid counts, unused places included. 257 cells make 17 columns by 16 rows: at
    // 256x256 that is 17,825,792 pixels and passes, at 512x512 it is 71,303,168 and is refused.
    if (columns * settings.cell_width * rows * settings.cell_height > 64LL * 1000 * 1000)
        throw CommandError(
            exit_usage,
            command + ": " + std::to_string(cells) + " pictures of " + std::to_string(settings.cell_width) +
                "x" + std::to_string(settings.cell_height) +
                " exceed the sheet's 64 million pixels; ask for fewer --frames or a smaller --size");
}
