#pragma once
// --key-error E or E%: read from the command line (or a per-asset file) into the import
// options, which host/import/present/keyerror.h applies to a presented scene.
#include "host/import/description/importoptions.h"

#include <string>

// The command line's default: 0.05% of the character's height. At that share a character
// that fills a 1080-line screen from head to foot moves by half a pixel at most: nothing a
// player sees, close-ups included (docs/importing.md, Key reduction).
void use_default_key_error(ImportOptions& options);

// Reads "E" (output units) or "E%" (percent of the character's height) into the options.
// Returns an empty string, or what is wrong with the text: empty, not a number, negative,
// not finite, or a share over 100%.
std::string parse_key_error(const std::string& text, ImportOptions& options);
