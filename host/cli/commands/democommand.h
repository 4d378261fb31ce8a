#pragma once
// `quorv demo`: the sample character shipped in examples/, exported as mesh and animation
// into a folder the user can look into, with a line per file written.
#include "host/cli/options/settings.h"

#include <string>

// The sample scenes, best first: the character (glTF) and, for a build whose importer cannot
// read it, the small JSON figure. Searched beside the executable (an installed quorv:
// examples/ or ../share/quorv/examples/) and then in the source tree quorv was built from.
std::string find_example(const std::string& file_name);

int run_demo_command(const Settings& settings);
