#pragma once
// --key-error applied to a presented scene: what it asks of a baked clip's keys
// (host/scene/keyreduce.h). The option itself is read in host/cli/options/keyerroroption.h.
#include "host/import/description/importoptions.h"

#include <string>

class Scene;

// True when a presented clip's keys are to be reduced: baked (not the source's own key
// times) and a key error above 0.
bool reduces_keys(const ImportOptions& options);

// Reduces the baked keys of `scene` to within the options' error and says so in the report
// (ImportReport::key_reduction). A percentage of a character without height keeps every key.
void reduce_clip_keys(const ImportOptions& options, Scene& scene, ImportReport& report);

// "kept K of N bone keys" with the error, for info and --verbose.
std::string key_reduction_line(const ImportReport& report);
