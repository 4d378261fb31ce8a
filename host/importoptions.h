#pragma once
// What the command line asks of an importer, and what an importer tells the user back.
#include <string>
#include <vector>

struct ImportOptions
{
    std::string clip;         // a clip's name or index; empty: the first clip
    bool keep_axes = false;   // present the source's axes as they are (no Y-up to Z-up turn)
    bool source_keys = false; // keep the source's own key times instead of baking the 30 Hz grid
};

struct ImportReport
{
    std::vector<std::string> notes;    // conventions applied ("converted Y up to Z up", ...)
    std::vector<std::string> warnings; // what the export will not reproduce exactly, per node
};
