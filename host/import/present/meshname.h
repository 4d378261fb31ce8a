#pragma once
// A host mesh is named after the character it presents, not after its first part: the mesh
// node's own name where the file gives one; the mesh's own name where it gives the node none
// (a glTF node called "nodes[1]" whose mesh is "Cesium_Man"); and the scene file's stem for
// several mesh nodes merged into one (skinmerge.h), whose first part names only itself.
#include "host/import/description/description.h"
#include "host/import/present/skinplan.h"

#include <string>

std::string character_mesh_name(const source::Description& description, const SkinPlan& plan);
