#pragma once
// Which file an export writes, and of which type, from -o or -d, --type and the scene's name.
// All of it is decided from the words alone, before any file is touched.
//
// The animation file's name is the mesh file's with its last character made "a": that is how
// the exporter itself names it ("x.vn3" gives "x.vna"). So an output is named in lower case,
// .vn3 or .vna; "x.VN3" would give "x.VNa", and is refused instead.
#include "host/cli/options/settings.h"

#include <string>
#include <vector>

// Fills in the export's outputs, or throws CommandError(exit_usage) saying what is wrong:
// - one scene with -o OUT: OUT, where "DIR/" means DIR/STEM.vn3 (DIR/STEM.vna for an
//   animation), STEM being the scene's file name without its extension;
// - without --type, the type follows OUT's extension (.vna: animation);
// - OUT must end in lower-case .vn3 or .vna, and a mesh in .vn3;
// - several scenes need -d OUTDIR (and no -o), and no two of them may share a stem, for
//   they would write the same file;
// - -j belongs to -d.
void settle_export_outputs(Settings& settings);

// The file the export of `scene` writes into `folder`: STEM.vn3, or STEM.vna for an animation.
std::string output_in_folder(const std::string& folder, const std::string& scene, ExportType type);
