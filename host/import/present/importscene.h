#pragma once
// A scene description (description.h), whichever reader filled it, presented as the host's
// scene model: the axis turn, the node tree with scale baked, skinned meshes with their
// binds, and the chosen clip. Only the description is read here, so that every format goes
// through the same steps.
#include "host/import/description/description.h"
#include "host/import/description/importoptions.h"
#include "host/scene/scene.h"

#include <memory>

// Throws SceneError ("FILE: what is wrong") for a clip that does not exist.
std::unique_ptr<Scene> present_scene(const source::Description& description, const ImportOptions& options,
                                     ImportReport& report);

// The description as presented: the meshes --mesh chose, lengths in the output unit, rigid
// parts and props bound to skins of their own; null where the description is presented as
// read. What was done goes into `notes`. Throws SceneError for a --mesh pattern that matches
// nothing.
std::shared_ptr<source::Description> presented_description(const source::Description& description,
                                                          const ImportOptions& options,
                                                          std::vector<std::string>& notes);
