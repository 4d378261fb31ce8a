#pragma once
// FBX and COLLADA (and, until our own glTF reader takes over, glTF) through Assimp into the
// description both readers fill (host/import/description/description.h). It is built as a library of its
// own, libquorvassimp.so, which the host loads only for a file that needs it
// (assimploader.h), so that an export that needs no Assimp never loads libassimp.
//
// What the reader settles, so that the shared steps see plain data:
// - Assimp's own root is left out when it holds nothing of the file's (FBX's "RootNode",
//   glTF's "ROOT" over several roots: an identity transform and no mesh); the helper nodes
//   Assimp makes for FBX pivots ("$AssimpFbx$" in the name) are folded into their node.
// - A node's triangle meshes are the primitives of one Mesh (material = Assimp's index);
//   the bones of all of them are one Skin, joints in the order the meshes list them, each
//   joint's inverse bind taken from the first mesh that binds it.
// - Assimp names joints; the node of a name shared by several nodes is the one inside the
//   skeleton that is not a mesh node (and whose rest pose agrees with the bind when that
//   still leaves several); a name that still leaves a choice is refused.
// - Every number is checked finite, and every index against what it indexes.
#include "host/import/description/description.h"

#include <cstddef>
#include <string>

// Reads the scene at path. Throws SceneError ("FILE: what is wrong").
source::Description read_assimp_scene(const std::string& path);

// The entry point the host looks up after loading the library. The interface number is
// checked first, so that a library built against another description is refused; the
// reader's C++ types cross the boundary only between one build's host and library.
inline constexpr unsigned assimp_reader_interface = 2;
using ReadAssimpSceneFn = int (*)(const char* path, source::Description* out, char* error, size_t error_size);
using AssimpReaderInterfaceFn = unsigned (*)();

extern "C"
{
    // Fills out and returns 0, or writes the message (one line, cut to error_size) and
    // returns 1.
    __attribute__((visibility("default"))) int
    quorv_read_assimp_scene(const char* path, source::Description* out, char* error, size_t error_size);
    __attribute__((visibility("default"))) unsigned quorv_assimp_reader_interface();
}
