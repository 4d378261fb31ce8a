#pragma once
// A scene description (description.h), whichever reader filled it, presented as the host's
// scene model: the axis turn, the node tree with scale baked, skinned meshes with their
// binds, and the chosen clip. Only the description is read here, so that every format goes
// through the same steps.
#include "host/import/description/description.h"
#include "host/import/description/importoptions.h"
#include "host/import/reshape/presenteddescription.h"
#include "host/scene/scene.h"

#include <memory>

// Throws SceneError ("FILE: what is wrong") for a clip that does not exist.
std::unique_ptr<Scene> present_scene(const source::Description& description, const ImportOptions& options,
                                     ImportReport& report);

// The same, of a description the reshaping steps made already (presented_description, done
// once for a source presented once per skeleton): `reshaped` is what they gave for this
// description under these options.
std::unique_ptr<Scene> present_scene(const source::Description& description, const Reshaped& reshaped,
                                     const ImportOptions& options, ImportReport& report);
