#pragma once
// The depth of an FBX or COLLADA file's node tree, read before Assimp reads the file: Assimp
// builds its node tree recursively, and a file nested tens of thousands deep ends its child
// process with a crash, where the hierarchy's depth is the fault to name.
//
// - COLLADA: nested <node> elements are counted in the text (comments and self-closing nodes
//   left out); the visual scene above them is one level more, as Assimp makes it the root.
// - FBX: the chain of Model objects joined by their connections, from our own FBX records
//   (fbxfacts.h).
#include <string>

// Throws SceneError (the hierarchy depth message) for a file whose nodes lie deeper than the
// depth limit. A file this cannot read is left to Assimp to refuse.
void check_source_depth(const std::string& path, bool fbx);
