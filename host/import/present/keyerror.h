#pragma once
// --key-error: what it asks of a baked clip's keys, read from the command line and applied to
// a presented scene (host/scene/keyreduce.h).
#include "host/import/description/importoptions.h"

#include <string>

class Scene;

// The command line's default: 0.05% of the character's height. At that share a character
// that fills a 1080-line screen from head to foot moves by half a pixel at most: nothing a
// player sees, close-ups included (docs/importing.md, Key reduction).
void use_default_key_error(ImportOptions& options);

// Reads "E" (output units) or "E%" (percent of the character's height) into the options.
// Returns an empty string, or what is wrong with the text: empty, not a number, negative,
// not finite, or a share over 100%.
std::string parse_key_error(const std::string& text, ImportOptions& options);

// True when a presented clip's keys are to be reduced: baked (not the source's own key
// times) and a key error above 0.
bool reduces_keys(const ImportOptions& options);

// Reduces the baked keys of `scene` to within the options' error and says so in the report
// (ImportReport::key_reduction). A percentage of a character without height keeps every key.
void reduce_clip_keys(const ImportOptions& options, Scene& scene, ImportReport& report);

// "kept K of N bone keys" with the error, for info and --verbose.
std::string key_reduction_line(const ImportReport& report);
