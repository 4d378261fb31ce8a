#pragma once
// One export through the exporter module: the options dialog answered, DoExport called, the
// file written checked. The commands that export (export, demo, info's report) share it; it
// calls none of them.
#include "host/cli/module/pluginloader.h"
#include "host/cli/options/settings.h"
#include "host/scene/scene.h"

#include <string>

// What one export asks of the exporter's options dialog and of the user's driver.
struct ExportRequest
{
    std::string scene_name; // for messages
    std::string output;     // the name DoExport is given
    ExportType type = ExportType::mesh;
    bool stats = false;
    bool special_case = false;
    bool verbose = false;
    bool interactive = false;
    int answer = 0;
};

// The file an export writes: the output name itself for a mesh; for an animation, the
// exporter replaces the name's last character with "a" ("x.vn3" gives "x.vna").
std::string written_file_name(const std::string& output, ExportType type);

// Throws CommandError(exit_output_folder) unless a file can be created in the folder that
// will hold `output` (tried by creating and removing one), and `output` is not a folder.
void check_output_folder(const std::string& output);

// Throws CommandError(exit_usage) unless `output` ends in an extension the exporter lists
// for this type: the mesh file's (its first), or for an animation either of them.
void check_output_extension(const PluginModule& module, const std::string& output, ExportType type);

// One export with the module: answers the options dialog, calls DoExport, and returns the
// name of the file written. Throws CommandError: exit_export with the exporter's reason, or
// exit_usage when the options dialog refused a click. A file that was not there before and
// is there after a failed export is removed.
std::string export_with_module(const PluginModule& module, Scene& scene, const ExportRequest& request);
