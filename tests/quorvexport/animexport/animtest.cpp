/*
 * Turns exported animation and mesh files back into plain structs, and runs the exports that
 * produce them. The parsers walk nested chunks with ChunkReader, pairing enter with leave and
 * recursing into child bones; a broken layout is recorded as a test failure while parsing goes on.
 * Exports through DoExport take their settings from a shared g_choices, which ExportChoice fills
 * before installing answer_options, so the choice has to live until the export returns.
 * animation_file_of bypasses DoExport and the file system and writes one mesh into a memory
 * stream.
 */
#include "animtest.h"

#include "basic/chunkreader.h"
#include "basic/chunkstream.h"
#include "host/import/json/jsonscene.h"
#include "host/scene/sceneservices.h"
#include "hostsdk/quat.h"
#include "quorvexport/exportmesh.h"
#include "quorvexport/exportoptions.h"
#include "quorvexport/quorvexport.h"
#include "vornak/animobj.h"

#include <cmath>
#include <gtest/gtest.h>

namespace anim_test
{

namespace
{

// Assembles the value from little-endian bytes, so neither the alignment of the data nor the
// host's byte order matters. Widening before the shift keeps a high top byte from overflowing a
// signed int; four bytes of 0xFF give -1.
int32_t read_i32(const uint8_t* at)
{
    uint32_t v = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    return int32_t(v);
}

float read_f32(const uint8_t* at)
{
    const uint32_t v = uint32_t(read_i32(at));
    float f;
    // Copies the bit pattern; a cast would convert the integer's numeric value instead.
    std::memcpy(&f, &v, 4);
    return f;
}

// The reader is on a chunk 8.
FileBone read_bone(ChunkReader& reader)
{
    FileBone bone;
    EXPECT_TRUE(reader.enter()) << "a bone chunk without its key list";
    EXPECT_EQ(reader.id(), 7);
    const uint8_t* data = reader.data();
    const uint32_t size = reader.data_size();
    EXPECT_GE(size, 4u);
    if (size >= 4)
    {
        const int32_t count = read_i32(data);
        // A key takes 36 bytes: a duration of 4, a rotation of 16 and a translation of 16. With
        // the 4-byte count in front, two keys make 76 bytes.
        EXPECT_EQ(size, 4u + 36u * uint32_t(count)) << "count " << count;
        // EXPECT does not stop the function, so each record is checked against the real size
        // again. A count that is too large ends at the last whole record, and a negative one reads
        // nothing.
        for (int32_t k = 0; k < count && 4u + 36u * uint32_t(k + 1) <= size; ++k)
        {
            const uint8_t* at = data + 4 + 36 * k;
            FileKey key;
            key.duration = read_f32(at);
            for (int i = 0; i < 4; ++i)
                key.rotation[i] = read_f32(at + 4 + 4 * i);
            for (int i = 0; i < 4; ++i)
                key.translation[i] = read_f32(at + 20 + 4 * i);
            bone.keys.push_back(key);
        }
    }
    // Leaving the key list returns to the bone chunk, so the next enter reaches the chunk after
    // the list.
    reader.leave();
    while (reader.enter())
    {
        EXPECT_EQ(reader.id(), 8) << "a bone chunk holds bone chunks after its key list";
        bone.children.push_back(read_bone(reader));
        reader.leave();
    }
    return bone;
}

// Appends this bone and then its descendants, parent before child. The name starts at byte 12, its
// length at byte 8 includes the terminator, and 32 bytes of floats follow: "Hips" has length 5 and
// makes 49 bytes.
void read_bind(ChunkReader& reader, std::vector<FileBind>& out, int parent)
{
    EXPECT_TRUE(reader.enter());
    EXPECT_EQ(reader.id(), 7);
    const uint8_t* data = reader.data();
    const uint32_t size = reader.data_size();
    FileBind bind{};
    bind.parent = parent;
    // The index this bone is about to get, taken before the push so that the children can refer to
    // it.
    const int self = int(out.size());
    // A chunk too short to hold a length gets -1, which fails the check below without reading the
    // data.
    const int32_t length = size >= 12 ? read_i32(data + 8) : -1;
    EXPECT_TRUE(length > 0 && size == 12u + uint32_t(length) + 32u) << "bone data of " << size << " bytes";
    if (length > 0 && size == 12u + uint32_t(length) + 32u)
    {
        bind.name.assign(reinterpret_cast<const char*>(data + 12), size_t(length - 1));
        const uint8_t* at = data + 12 + length;
        for (int i = 0; i < 4; ++i)
            bind.rotation[i] = read_f32(at + 4 * i);
        for (int i = 0; i < 3; ++i)
            bind.translation[i] = read_f32(at + 16 + 4 * i);
    }
    // A bone with a broken layout is added too, without a name, so that self remains its index.
    out.push_back(bind);
    reader.leave();
    while (reader.enter())
    {
        EXPECT_EQ(reader.id(), 6);
        read_bind(reader, out, self);
        reader.leave();
    }
}

ExportChoices g_choices;

int answer_options(QuorvExport& exporter, HWND)
{
    apply_export_choices(exporter, g_choices);
    return 1;
}

} // namespace

std::vector<FileBone> parse_animation_file(const std::string& bytes)
{
    std::vector<FileBone> bones;
    ChunkReader reader;
    EXPECT_EQ(reader.open(bytes.data(), uint32_t(bytes.size())), 0);
    EXPECT_EQ(reader.id(), 0);
    // Opening leaves the reader on the root chunk itself, so each enter here steps to the next
    // child of the root.
    while (reader.enter())
    {
        EXPECT_EQ(reader.id(), 8);
        bones.push_back(read_bone(reader));
        reader.leave();
    }
    return bones;
}

// The pointers refer into the given tree, so they hold only while root lives and its child lists
// stay unchanged.
std::vector<const FileBone*> depth_first(const FileBone& root)
{
    std::vector<const FileBone*> out{&root};
    for (const FileBone& child : root.children)
        for (const FileBone* b : depth_first(child))
            out.push_back(b);
    return out;
}

std::vector<FileBind> parse_mesh_bones(const std::string& bytes)
{
    std::vector<FileBind> out;
    ChunkReader reader;
    EXPECT_EQ(reader.open(bytes.data(), uint32_t(bytes.size())), 0);
    while (reader.enter())
    {
        // Other chunks under the root are stepped over. A bone directly under the root gets the
        // parent -1.
        if (reader.id() == 6)
            read_bind(reader, out, -1);
        reader.leave();
    }
    return out;
}

Matrix3 rigid_transform(const float rotation[4], const float translation[3])
{
    Matrix3 m;
    Quat(rotation[0], rotation[1], rotation[2], rotation[3]).MakeMatrix(m);
    // Set after MakeMatrix, so the translation row ends up with these values whatever the
    // quaternion conversion put there.
    m.SetTrans(Point3(translation[0], translation[1], translation[2]));
    return m;
}

// Covers the translation row as well as the rotation, as an absolute difference; a caller with
// large translations has to scale its tolerance.
float max_difference(const Matrix3& a, const Matrix3& b)
{
    float most = 0.0f;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            most = std::fmax(most, std::fabs(a.m[r][c] - b.m[r][c]));
    return most;
}

std::string animation_file_of(ExportMesh& mesh, Interface& host)
{
    ChunkStream stream;
    EXPECT_EQ(stream.open(1024, 1024), 0);
    // write_animation adds its chunks inside a chunk already open, so this one serves as the root
    // that parse_animation_file expects.
    stream.chunk_begin(0);
    EXPECT_EQ(mesh.write_animation(stream, &host), 0);
    stream.chunk_end();
    return std::string(reinterpret_cast<const char*>(stream.data()), size_t(stream.size()));
}

BoxDriver::BoxDriver()
{
    // A problem the driver reports, such as a box no test expected, becomes a test failure without
    // ending the test.
    set_error_hook([](const std::string& problem) { ADD_FAILURE() << problem; });
}

int BoxDriver::message_box(platform::WindowHandle owner, const char* text, const char* caption,
                           unsigned style)
{
    owners.push_back(owner);
    return TestDriver::message_box(owner, text, caption, style);
}

ExportChoice::ExportChoice(int32_t file_type, int special_case)
{
    g_choices.file_type = file_type;
    g_choices.special_case = special_case;
    set_export_options_function(answer_options);
}

// Clears the function instead of restoring an earlier one, so two choices must not overlap.
ExportChoice::~ExportChoice()
{
    set_export_options_function(nullptr);
}

int export_scene(Scene& scene, const std::string& name, int32_t file_type, int special_case)
{
    // Constructed before the export, so the scene's frame rate is in place while the keys are
    // sampled.
    SceneServices services(scene.frame_rate());
    ExportChoice choice(file_type, special_case);
    QuorvExport exporter;
    return exporter.DoExport(name.c_str(), nullptr, &scene);
}

std::unique_ptr<Scene> scene_file(const std::string& name)
{
    return load_json_scene_file(std::string(QUORV_SOURCE_DIR) + "/tests/quorvexport/animexport/scenes/" +
                                name);
}

SceneNode& animated_node(Scene& scene, const std::string& name, SceneNode* parent)
{
    SceneNode& node = scene.add_node(name, parent);
    node.set_controller(std::make_unique<TransformController>());
    return node;
}

void export_pair(Scene& scene, const std::string& mesh_path)
{
    BoxDriver boxes;
    ASSERT_EQ(export_scene(scene, mesh_path, file_type_mesh), 1);
    // Both exports get the same path; the animation export changes its last character and so
    // leaves the mesh file alone.
    ASSERT_EQ(export_scene(scene, mesh_path, file_type_animation), 1);
}

std::vector<int64_t> engine_key_ticks(const AnimObj& bone, int64_t start)
{
    std::vector<int64_t> ticks = {start};
    int32_t previous_ms = 0;
    for (int k = 0; k < bone.keys().count(); ++k)
    {
        const int32_t ms = bone.keys().at(k).time;
        // A millisecond is 4.8 ticks and a grid step 160. A difference of 166 ms gives 4.98 steps,
        // rounded to 5, or 800 ticks. Working from differences keeps the truncation losses of
        // earlier keys from adding up.
        ticks.push_back(ticks.back() + std::llround((ms - previous_ms) * 4.8 / 160.0) * 160);
        previous_ms = ms;
    }
    return ticks;
}

} // namespace anim_test
