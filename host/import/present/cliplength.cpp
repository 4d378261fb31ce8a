/*
 * Turns seconds into ticks, whole grid steps and text, the longer phrases being built from the
 * shorter ones so that a length reads alike in each.
 */
#include "host/import/present/cliplength.h"

#include <cmath>
#include <cstdio>

TimeValue exported_range_ticks(double seconds)
{
    const TimeValue ticks = TimeValue(std::llround(seconds * TIME_TICKSPERSEC));
    // Division drops the remainder, so one tick less than a step is added first: 1.25 s is 6000
    // ticks, 6159 / 160 gives 38 steps, hence 6080 ticks; an exact multiple stays as it is.
    return (ticks + kExportGridStep - 1) / kExportGridStep * kExportGridStep;
}

long long exported_steps(double seconds)
{
    return exported_range_ticks(seconds) / kExportGridStep;
}

std::string length_seconds_text(double seconds)
{
    // A damaged file's duration can be any float: past a million seconds, significant digits.
    char text[48];
    std::snprintf(text, sizeof text, std::fabs(seconds) < 1e6 ? "%.3f" : "%.4g", seconds);
    std::string out = text;
    // Trims "1.250" to "1.25" and "2.000" to "2", stopping once the point is gone so that "100"
    // keeps its zeros; an exponent's zeros must stay too.
    while (out.find('.') != std::string::npos && out.find('e') == std::string::npos &&
           (out.back() == '0' || out.back() == '.'))
        out.pop_back();
    return (out == "-0" ? "0" : out) + " s";
}

std::string source_length_text(double seconds)
{
    return length_seconds_text(seconds) + " in the source";
}

std::string exported_range_text(long long steps)
{
    return std::to_string(steps) + (steps == 1 ? " step" : " steps") + " of 1/30 s (" +
           length_seconds_text(double(steps) / 30.0) + ")";
}

std::string clip_length_text(double source_seconds)
{
    return source_length_text(source_seconds) + ", exported as " +
           exported_range_text(exported_steps(source_seconds));
}

std::string engine_length_text(long long looping_ms, long long one_shot_ms)
{
    return "the engine plays it " + std::to_string(looping_ms) + " ms looping, " +
           std::to_string(one_shot_ms) + " ms one-shot";
}
