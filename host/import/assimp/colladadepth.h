#pragma once
// The depth of a COLLADA file's node tree, read from its text before Assimp reads it: Assimp
// builds its node tree recursively and a file nested tens of thousands deep ends its child
// process with a crash, where the hierarchy's depth is the fault to name. Nested <node>
// elements are counted (comments and self-closing nodes left out); the visual scene above them
// is one level more, as Assimp makes it the root node.
#include <string>

// Throws SceneError (the hierarchy depth message) for a file whose nodes nest deeper than the
// depth limit; a file it cannot map is left to Assimp to refuse.
void check_collada_depth(const std::string& path);
