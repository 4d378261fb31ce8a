#pragma once
// `quorv export ... --list-outputs --json`: every file the run would write and every file it
// would read, for a build that declares them before it runs (docs/json-reports.md,
// quorv-outputs/1).
#include "host/cli/options/settings.h"

#include <string>
#include <vector>

struct ListedOutput
{
    std::string file;
    const char* type = "mesh"; // "mesh", "animation", "depfile" or "report"
    std::string skeleton;      // the root of its skeleton; "" with one skeleton
    std::string clip;          // an animation's clip; "" for none (the rest pose) and other files
};

// The report's text: two-space indents, a final line feed.
std::string outputs_json(const Settings& settings, const std::vector<ListedOutput>& outputs,
                         const std::vector<std::string>& inputs);
