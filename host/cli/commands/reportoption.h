#pragma once
// `quorv export ... --report REPORT.json`: after the export, the rigid-skinning error of what
// was written against the source's own skinning (host/tools/rigidreport.h), as JSON, and with
// --verbose a short summary on standard error.
#include "host/cli/module/pluginloader.h"
#include "host/cli/options/settings.h"
#include "host/import/sceneloader.h"

#include <string>

// Throws CommandError(exit_usage) when the scene kept no source to measure against (a JSON
// scene, which is its own host scene) or the report would overwrite the export, and
// exit_output_folder when the report's folder cannot be written: before anything is exported.
void check_report_source(const Settings& settings, const LoadedScene& loaded);

// Measures `written` (the export just made) and writes the report. An animation export is
// measured with `pair_mesh`, the mesh file the same run wrote (--type both), or without one
// with its mesh exported for the purpose into a temporary folder that is removed afterwards. The report is
// written whole under a temporary name and renamed over REPORT.json. Throws CommandError: exit_output_folder
// when it cannot be written, exit_export when the written files cannot be read back.
void write_rigid_report(const Settings& settings, const PluginModule& module, LoadedScene& loaded,
                        const std::string& written, const std::string& pair_mesh = "");
