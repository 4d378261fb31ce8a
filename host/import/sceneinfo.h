#pragma once
// The report of `quorv info SCENE`: nodes, skinned meshes, clips, and what an export would
// write or refuse, and why.
#include "host/import/importoptions.h"
#include "host/scene/scene.h"

#include <string>

class PhysiqueModifier;

std::string describe_scene(const std::string& path, const Scene& scene, const ImportReport& report);

// The skinning modifier of a node's pipeline, or null.
PhysiqueModifier* find_skin(const SceneNode& node);

// Throws SceneError ("FILE: no skinned mesh to export ...") when no node carries a skin:
// an export of such a scene is refused before it starts.
void require_skinned_mesh(const std::string& path, const Scene& scene);
