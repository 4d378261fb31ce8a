// An export shares its long loops among threads (the clip's grid transforms, the key
// arithmetic); the files must be the ones a single thread writes, byte for byte, whatever
// the count. The scene is a small glTF written here: one character of two joints (Hips, Head),
// both turning over a clip of ten minutes, long enough for every shared loop to be shared (the
// bake, the grid of world transforms and the keys each start threads from some 30,000).
#include "runquorv.h"
#include "support/headtriangle.h"
#include "support/rawbytes.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>

using quorv_test::run_quorv;

namespace
{

constexpr const char* kClipSeconds = "600";

// Positions at 0, joints at 36, weights at 48, indices at 96, inverse binds at 104, the clip's
// two rotations at 232 and its two key times at 264.
std::string long_clip_bin()
{
    std::string bin = quorv_test::head_triangle_bin({0, 1, 1});
    quorv_test::append_inverse_binds(bin, 0, {-1.0f, -1.5f});
    quorv_test::append<float>(bin, {0, 0, 0, 1, 0.30151134f, 0.90453403f, 0, 0.30151134f});
    quorv_test::append<float>(bin, {0, 600});
    return bin;
}

std::string long_clip_gltf()
{
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1]}],
  "nodes": [{"name": "Hero", "mesh": 0, "skin": 0},
    {"name": "Hips", "translation": [0, 1, 0], "children": [2]},
    {"name": "Head", "translation": [0, 0.5, 0]}],
  "skins": [{"joints": [1, 2], "inverseBindMatrices": 4}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 1, "WEIGHTS_0": 2}, "indices": 3}]}],
  "animations": [{"name": "Turn", "channels": [{"sampler": 0, "target": {"node": 1, "path": "rotation"}},
      {"sampler": 0, "target": {"node": 2, "path": "rotation"}}],
    "samplers": [{"input": 6, "output": 5}]}],
  "buffers": [{"byteLength": 272, "uri": "long.bin"}],
  "bufferViews": [
    )" + std::string(quorv_test::kHeadTriangleViews) +
           R"(,
    {"buffer": 0, "byteOffset": 104, "byteLength": 128},
    {"buffer": 0, "byteOffset": 232, "byteLength": 32},
    {"buffer": 0, "byteOffset": 264, "byteLength": 8}],
  "accessors": [
    )" + std::string(quorv_test::kHeadTriangleAccessors) +
           R"(,
    {"bufferView": 4, "componentType": 5126, "count": 2, "type": "MAT4"},
    {"bufferView": 5, "componentType": 5126, "count": 2, "type": "VEC4"},
    {"bufferView": 6, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [)" +
           kClipSeconds + "]}]}";
}

} // namespace

TEST(CliThreads, EveryThreadCountWritesTheBytesOneThreadWrites)
{
    quorv_test::TempDir dir;
    quorv_test::write_file(dir.file("long.bin"), long_clip_bin());
    const std::string scene = dir.file("long.gltf");
    quorv_test::write_file(scene, long_clip_gltf());
    // Every baked key, and the keys reduced (chosen on the lent threads for a clip this long).
    for (const char* key_error : {"0", "0.05%"})
    {
        std::string one_thread;
        for (const char* threads : {"1", "2", "8"})
        {
            const std::string out = dir.file(std::string("t") + threads + ".vn3");
            const auto run = run_quorv({"export", scene, "-o", out, "--type", "both", "--threads", threads,
                                        "--key-error", key_error});
            ASSERT_EQ(run.status, 0) << run.err;
            const std::string written =
                quorv_test::read_file(out) + quorv_test::read_file(out.substr(0, out.size() - 1) + "a");
            if (one_thread.empty())
            {
                // Ten minutes at 30 keys a second, for each of the two bones: 36 bytes a key.
                if (std::string(key_error) == "0")
                {
                    ASSERT_GT(written.size(), 2u * 18000u * 36u);
                }
                one_thread = written;
            }
            else
                EXPECT_TRUE(written == one_thread) << "--threads " << threads << " --key-error " << key_error;
        }
    }
}
