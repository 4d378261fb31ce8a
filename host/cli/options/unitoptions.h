#pragma once
// --units and --scale: the length unit an export is written in, and a factor after it
// (importunits.h has the rule). Each throws CommandError(exit_usage) for a value it cannot take.
#include "host/import/description/importoptions.h"

#include <string>

void set_output_units(const std::string& value, ImportOptions& options);
void set_length_scale(const std::string& value, ImportOptions& options);

// Throws CommandError(exit_usage) when a JSON scene is given --units or --scale: it declares
// no unit to convert from, and its lengths are taken as written.
void refuse_units_for_json(const std::string& scene, const ImportOptions& options);
