#pragma once
// The meshes a user chooses (--mesh): wildcards over the names of the nodes carrying meshes,
// "!PATTERN" leaving out what it matches. A node is kept when it matches a pattern without
// "!" (or there is none) and no "!" pattern; the others lose their mesh, so that nothing of
// them is presented (a level of detail, a second outfit).
#include "host/import/description/description.h"

#include <string>
#include <vector>

// Throws SceneError ("FILE: --mesh PATTERN: no mesh node matches ...") for a pattern that
// matches no mesh node, naming the mesh nodes there are, and ("FILE: --mesh A --mesh B: leaves
// no skinned mesh ...") for patterns that remove every skinned mesh, naming those removed.
void select_meshes(source::Description& description, const std::vector<std::string>& patterns);
