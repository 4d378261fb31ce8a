#pragma once
// Helpers of the animation export tests: the two files read back as plain data, boxes
// scripted and recorded, the export options answered, small scenes built in memory.
#include "host/scene/scene.h"
#include "hostsdk/matrix3.h"
#include "platform/testdriver.h"
#include "support/bytes.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class AnimObj;
class ChunkStream;
class ExportMesh;

namespace anim_test
{

using quorv_test::Bytes;

// One key record of an animation file.
struct FileKey
{
    float duration;
    float rotation[4];
    float translation[4];
};

// One bone of an animation file (a chunk 8), children in file order.
struct FileBone
{
    std::vector<FileKey> keys;
    std::vector<FileBone> children;
};

// The bones of every chunk 8 under the root; the test fails when the layout is broken.
std::vector<FileBone> parse_animation_file(const std::string& bytes);
// A bone tree in depth-first order, the order of the mesh file's bone chunks.
std::vector<const FileBone*> depth_first(const FileBone& root);

// A bone of the mesh file (a chunk 7 under a chunk 6), in depth-first order.
struct FileBind
{
    std::string name;
    int parent; // index of the parent bone in the list, -1 for the root
    float rotation[4];
    float translation[3];
};
std::vector<FileBind> parse_mesh_bones(const std::string& bytes);

// The transform a rotation and a translation describe (rotation first).
Matrix3 rigid_transform(const float rotation[4], const float translation[3]);
// The largest difference between two matrices' elements.
float max_difference(const Matrix3& a, const Matrix3& b);

// What write_animation writes for the mesh inside chunk 0.
std::string animation_file_of(ExportMesh& mesh, Interface& host);

// The test driver, which also keeps the owner window of every box.
class BoxDriver : public platform::TestDriver
{
public:
    BoxDriver();
    int message_box(platform::WindowHandle owner, const char* text, const char* caption,
                    unsigned style) override;
    std::vector<platform::WindowHandle> owners;
};

// Answers the export options with a file type and the Special Case flag while it lives.
class ExportChoice
{
public:
    explicit ExportChoice(int32_t file_type, int special_case = 0);
    ~ExportChoice();
};

// Runs DoExport on the scene (frame rate installed as the host's); returns its result.
int export_scene(Scene& scene, const std::string& name, int32_t file_type, int special_case = 0);
// Exports the mesh file to `mesh_path`, then the animation file beside it, a BoxDriver
// failing the test on any message box; a fatal failure unless both exports return 1 (call
// through ASSERT_NO_FATAL_FAILURE).
void export_pair(Scene& scene, const std::string& mesh_path);

std::unique_ptr<Scene> scene_file(const std::string& name); // tests/quorvexport/animexport/scenes/NAME

// A node with a transform controller holding its three sub-controllers.
SceneNode& animated_node(Scene& scene, const std::string& name, SceneNode* parent = nullptr);

// The scene tick of each key of a bone as the engine reader holds it, the first at `start`,
// and one more: the tick the last key's time stands for. Key k carries the time of key k + 1
// in whole milliseconds, each duration truncated on its own; durations are whole grid steps
// and a truncation loses under a millisecond of a 33 1/3 ms step, so rounding to the nearest
// step recovers the ticks.
std::vector<int64_t> engine_key_ticks(const AnimObj& bone, int64_t start);

} // namespace anim_test
