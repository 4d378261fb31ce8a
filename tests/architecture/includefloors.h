#pragma once
// The floors of the house, read from docs/architecture.md, held against the includes of the
// tree: a room includes only rooms on its own floor or below, and no rooms or files include
// each other round a loop.
#include <string>
#include <vector>

namespace floors
{

struct Room
{
    std::string folder; // from the repository's root, with its closing '/'
    int floor = 0;      // 0 the lowest
    std::string floor_name;
    bool file_loops = true; // whether its files are held to form no loop
};

// The rooms of the "## Floors" table of the document: one row a floor, lowest first, each room
// a `folder/` in back quotes, and a last cell that starts with "no" when the floor's files are
// not held to form no loop. Empty when the document has no such table.
std::vector<Room> read_floors(const std::string& document);

struct Findings
{
    std::vector<std::string> missing;  // rooms the document names that the tree does not hold
    std::vector<std::string> problems; // an include up a floor, or a loop
};

// Checks every .h and .cpp in the rooms under `root`. A file belongs to the room of the
// longest folder that holds it. A unit is one folder's x.h and x.cpp together: units that
// include each other round a loop are a finding (in the rooms held to it), as are rooms that do.
Findings check_tree(const std::string& root, const std::vector<Room>& rooms);

} // namespace floors
