/*
 * Builds the report text: the node count first, then the import's notes, then its warnings, one
 * line each.
 */
#include "host/sceneinfo.h"

std::string describe_scene(const std::string& path, const Scene& scene, const ImportReport& report)
{
    std::string text = path + ": " + std::to_string(scene.node_count()) + " nodes\n";
    for (const std::string& note : report.notes)
        text += "note: " + note + "\n";
    for (const std::string& warning : report.warnings)
        text += "warning: " + warning + "\n";
    return text;
}
