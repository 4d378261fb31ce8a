// The values options take (optionvalues.h), each checked before any file is opened.
#include "host/cli/options/optionvalues.h"

#include "host/cli/exitcodes.h"
#include "host/cli/options/keyerroroption.h"
#include "host/tools/sheet.h"
#include "platform/messagebox.h"

#include <cmath>
#include <cstdlib>

namespace
{

CommandError usage_error(const std::string& message)
{
    return CommandError(exit_usage, message);
}

} // namespace

ExportType parse_type(const std::string& value)
{
    if (value == "mesh")
        return ExportType::mesh;
    if (value == "animation")
        return ExportType::animation;
    if (value == "both")
        return ExportType::both;
    if (value == "building")
        throw usage_error("--type building: \"Building\" is disabled in the exporter's options dialog; "
                          "choose mesh, animation or both");
    throw usage_error("--type " + value + ": expected mesh, animation or both");
}

namespace
{

// A whole number from low to high, or 0 for anything else (low is at least 1).
int whole_number_within(const std::string& value, long low, long high)
{
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    return !value.empty() && *end == '\0' && n >= low && n <= high ? static_cast<int>(n) : 0;
}

} // namespace

// --threads N: one export's threads, its own included.
int parse_threads(const std::string& value)
{
    if (const int threads = whole_number_within(value, 1, 256))
        return threads;
    throw usage_error("--threads " + value + ": give a whole number from 1 to 256");
}

// -j N: a whole number of processes, at least one; more than the machine could ever run side
// by side is a slip of the keyboard.
int parse_jobs(const std::string& value)
{
    if (const int jobs = whole_number_within(value, 1, 1024))
        return jobs;
    throw usage_error("-j " + value + ": expected a number of processes from 1 to 1024");
}

unsigned parse_seconds(const std::string& option, const std::string& value)
{
    // At most a year: a limit is meant to end something.
    if (value.empty() || value.size() > 8 || value.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(value) > 86400ul * 365)
        throw usage_error(option + " " + value + ": expected a number of seconds up to a year (0: no limit)");
    return static_cast<unsigned>(std::stoul(value));
}

namespace
{

// A time of --range: seconds, or frames of the exporter's 30 Hz grid with an "f" suffix.
double parse_range_time(const std::string& value)
{
    const bool frames = !value.empty() && value.back() == 'f';
    const std::string number = frames ? value.substr(0, value.size() - 1) : value;
    char* end = nullptr;
    const double parsed = number.empty() ? -1 : std::strtod(number.c_str(), &end);
    if (number.empty() || *end != '\0' || !std::isfinite(parsed) || parsed < 0 || parsed > 86400.0 * 30)
        throw usage_error("--range: " + value +
                          " is not a time (seconds, or frames at 30 fps with an f suffix: "
                          "--range 1.5 3 or --range 45f 90f)");
    return frames ? parsed / 30.0 : parsed;
}

} // namespace

void parse_range(const std::string& start, const std::string& end, ImportOptions& import)
{
    import.range_start = parse_range_time(start);
    import.range_end = parse_range_time(end);
    import.has_range = true;
    if (!(import.range_end > import.range_start))
        throw usage_error("--range " + start + " " + end + ": the end must come after the start");
}

void set_key_error(const std::string& value, Settings& settings)
{
    if (const std::string wrong = parse_key_error(value, settings.import); !wrong.empty())
        throw usage_error("--key-error: " + wrong);
    settings.key_error_given = true;
}

int parse_answer(const std::string& value)
{
    int answer = platform::answer_from_name(value.c_str());
    if (answer == 0)
        throw usage_error("--answer " + value + ": expected ok, cancel, abort, retry, ignore, yes or no");
    return answer;
}

// A whole number in [least, most], or a usage error naming the option.
int parse_count(const std::string& option, const std::string& value, int least, int most)
{
    size_t used = 0;
    long number = 0;
    try
    {
        number = std::stol(value, &used);
    }
    catch (const std::exception&)
    {
        used = 0;
    }
    if (used == 0 || used != value.size() || number < least || number > most)
        throw CommandError(exit_usage, option + " " + value + ": expected a whole number from " +
                                           std::to_string(least) + " to " + std::to_string(most));
    return static_cast<int>(number);
}

double parse_tolerance(const std::string& value)
{
    size_t used = 0;
    double tolerance = 0;
    try
    {
        tolerance = std::stod(value, &used);
    }
    catch (const std::exception&)
    {
        used = 0;
    }
    if (used == 0 || used != value.size() || !(tolerance >= 0) || std::isinf(tolerance))
        throw CommandError(exit_usage, "--tolerance " + value + ": expected a number, 0 or more");
    return tolerance;
}

void parse_picture_size(const std::string& value, Settings& settings)
{
    size_t x = value.find('x');
    if (x == std::string::npos)
        throw CommandError(exit_usage, "--size " + value + ": expected WIDTHxHEIGHT, for example 256x256");
    // A sheet is at most 256 + 1 pictures; 2048 pixels a side keeps it within reason.
    settings.cell_width = parse_count("--size", value.substr(0, x), 16, 2048);
    settings.cell_height = parse_count("--size", value.substr(x + 1), 16, 2048);
}

std::string parse_sheet_view_name(const std::string& value)
{
    SheetView view;
    if (!parse_sheet_view(value, view))
        throw CommandError(exit_usage,
                           "--view " + value +
                               ": expected front, back, left, right, top or an azimuth in degrees");
    return value;
}
