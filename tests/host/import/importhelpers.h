#pragma once
// What the importer tests read back from an imported scene.
#include "host/scene/physique.h"
#include "host/scene/scene.h"
#include "host/scene/scenemesh.h"
#include "support/rawbytes.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace import_test
{

// The first node carrying a skin (null when none) and its parts.
SceneNode* skinned_node(Scene& scene);
PhysiqueModifier& skin_of(SceneNode& node);
SceneMesh& mesh_of(SceneNode& node);
SceneNode* find_node(Scene& scene, const std::string& name);

// The nodes answering the skin's bind query, in scene order, and one bind transform.
std::vector<SceneNode*> bones_of(Scene& scene, PhysiqueModifier& skin);
Matrix3 bind_of(PhysiqueModifier& skin, SceneNode& bone);

// The world transform of a node from its rest transforms alone.
Matrix3 rest_world(const SceneNode& node);

float largest_distance(const Point3& a, const Point3& b);

// For glTF files a test writes: bytes as base64, and values appended as raw bytes.
using quorv_test::append;
using quorv_test::base64;

} // namespace import_test
