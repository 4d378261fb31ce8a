#pragma once
// --max-vertices N and --simplify RATIO: every skinned mesh an export or `quorv info` presents
// is simplified to N vertices, or to RATIO of its own, counted after texture splitting
// (meshsimplify.h). Each throws CommandError(exit_usage) for a value it cannot take, and for
// the second of the two: they ask the same thing two ways.
#include "host/import/description/importoptions.h"

#include <string>

void set_max_vertices(const std::string& value, ImportOptions& options);
void set_simplify_ratio(const std::string& value, ImportOptions& options);
