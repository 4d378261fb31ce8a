#pragma once
// The exit status of a scene that could not be loaded. The readers throw one kind of error for
// everything; here the host tells the user's own mistake from the file's.
#include "host/cli/exitcodes.h"
#include "host/import/description/importoptions.h"
#include "host/import/description/sceneerror.h"

#include <string>

// A clip asked for with --clip that the file does not have, a --range that starts after the
// clip's end, or a --mesh pattern that matches no mesh, is a usage error (exit 1): the
// command line named something that is not there, as with a misspelt option. A merged mesh
// too large for a mesh record fails the export (exit 4). Anything else is a scene that cannot
// be read (exit 2). The message is the reader's, unchanged.
CommandError scene_failure(const SceneError& error, const std::string& scene, const ImportOptions& options);
