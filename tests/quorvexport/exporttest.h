#pragma once
// Helpers shared by the exporter's tests: expected bytes built by hand, the debugger output
// captured, a scripted user for the options, and small scenes.
#include "host/jsonscene.h"
#include "host/physique.h"
#include "host/scene.h"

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

// Little-endian bytes, written field by field as a reader of the layout would list them.
class Bytes
{
public:
    Bytes& i32(int32_t v) { return u32(uint32_t(v)); }
    Bytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            text_.push_back(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& u16(uint16_t v)
    {
        text_.push_back(char(v & 0xFF));
        text_.push_back(char(v >> 8));
        return *this;
    }
    Bytes& f32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return u32(bits);
    }
    Bytes& text(const char* s, size_t n)
    {
        text_.append(s, n);
        return *this;
    }
    // A chunk header: total size, id, direct sub-chunk count.
    Bytes& header(uint32_t size, uint16_t id, uint16_t count) { return u32(size).u16(id).u16(count); }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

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
