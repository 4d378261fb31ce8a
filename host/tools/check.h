#pragma once
// `quorv check FILE...`: structural validation of written files (the chunk framing, counts
// against sizes, finite floats, unit quaternions within 1e-5, indices and vertex runs in
// range) and, for every animation file, whether its bone trees fit the bone trees of the
// first mesh file given (as many trees, each of the same shape in the same order: the files
// pair their bones by that order alone). Text, one line per problem, or JSON (schema
// "quorv-check/1", docs/json-reports.md).
//
// A file that cannot be read at all makes the status 2 whatever else was found: the check
// is then incomplete, and saying "problems" would hide that.
#include "host/tools/toolresult.h"

#include <string>
#include <vector>

class AnimFile;
class MeshFile;

ToolResult run_check(const std::vector<std::string>& paths, bool json);

// Why the animation's trees do not fit the mesh file's (mesh k with a bone tree pairs with
// tree k); empty when they fit.
std::vector<std::string> fit_problems(const MeshFile& mesh, const AnimFile& animation);
