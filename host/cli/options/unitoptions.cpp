#include "host/cli/options/unitoptions.h"

#include "host/cli/exitcodes.h"
#include "host/import/reshape/importunits.h"

#include <cmath>
#include <cstdlib>

void set_output_units(const std::string& value, ImportOptions& options)
{
    const double metres = metres_per_named_unit(value);
    if (metres <= 0)
        throw CommandError(exit_usage, "--units " + value + ": expected m, cm, mm, inch or ft");
    options.units = value;
    options.metres_per_output_unit = metres;
}

void set_length_scale(const std::string& value, ImportOptions& options)
{
    char* end = nullptr;
    const double factor = std::strtod(value.c_str(), &end);
    // A factor past 1e6 either way makes a character a speck or a planet: a slip, not a wish,
    // and the float lengths of the files would lose their precision.
    if (value.empty() || *end != '\0' || !std::isfinite(factor) || !(factor >= 1e-6 && factor <= 1e6))
        throw CommandError(exit_usage, "--scale " + value + ": expected a positive number from 1e-6 to 1e6");
    options.length_scale = factor;
}

void refuse_units_for_json(const std::string& scene, const ImportOptions& options)
{
    const char* option = options.units != "m" ? "--units" : options.length_scale != 1.0 ? "--scale" : nullptr;
    if (option)
        throw CommandError(exit_usage, scene + ": " + option +
                                           ": a JSON scene declares no length unit to convert from (its "
                                           "lengths are written as given); scale it in the scene file");
}
