#pragma once
// Where quorv's own parts lie (the exporter module, the Assimp reader): beside the program in
// a build tree; installed, in PREFIX/lib/quorv/ while the program is in PREFIX/bin/.
#include <string>

// The path of `name` beside the running program, or in ../lib/quorv/ when it is only there.
std::string companion_file_path(const std::string& name);
