#pragma once
// Helpers shared by the exporter's tests: expected bytes built by hand, the debugger output
// captured, a scripted user for the options, and small scenes.
#include "host/import/json/jsonscene.h"
#include "host/scene/physique.h"
#include "host/scene/scene.h"
#include "support/bytes.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class ChunkStream;
class ExportMesh;
class QuorvExport;

namespace export_test
{

using quorv_test::Bytes;

// The stream's bytes.
std::string bytes_of(const ChunkStream& stream);
// Chunk 0 holding what write_mesh writes for the mesh (strips flag as given).
std::string mesh_file_of(ExportMesh& mesh, uint8_t strips = 0);

// Collects the debugger output while it lives.
class DebugCapture
{
public:
    DebugCapture();
    ~DebugCapture();
    const std::string& text() const { return text_; }

private:
    static void sink(const char* text, void* context);
    std::string text_;
};

// Answers the options as a user would, and counts what was shown.
struct ScriptedUser
{
    ScriptedUser();
    ~ScriptedUser();
    bool confirm = true;
    int32_t file_type = 2;
    int display_stats = 0;
    int special_case = 0;
    int options_shown = 0;
    int stats_shown = 0;
    int stats_vert_counts[2] = {0, 0}; // before and after vertex counts when stats were shown
};

// Scenes.
std::unique_ptr<Scene> scene_from_json(const std::string& text);
std::unique_ptr<Scene> scene_file(const std::string& name); // tests/quorvexport/scenes/NAME
std::string scene_path(const std::string& name);

// A node with a triangle mesh under a derived object holding a Physique modifier; the
// returned modifier belongs to the node's pipeline.
PhysiqueModifier& skin_node(Scene& scene, SceneNode& node, const SceneMesh& mesh);

} // namespace export_test
