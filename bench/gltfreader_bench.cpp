// The glTF reader in-process: the shared glTF characters (when ../shared/testdata is there)
// and a generated skinned character as .gltf (base64-embedded buffer) and as .glb, at two
// sizes, so that doubling the vertices shows what it costs. Times are per read (ms). Each file
// is read by Assimp too (ReadFile, no post-processing: the least a user of `assimp info` pays),
// for a ratio; run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=9
// so that the two take turns on a noisy machine, and compare medians.
//   cmake --preset bench && cmake --build --preset bench && build/bench/bin/gltfreader_bench
#include "host/import/gltf/gltfreader.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Joint numbers are stored as single bytes in generated_json, so more than 256 bones would wrap
// around there.
constexpr int kBones = 128;

// Turns every three bytes into four characters of six bits each and fills the last group up with
// "=", so the length is a multiple of four: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, and empty
// input gives an empty string.
std::string base64(const std::string& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size, not i < size - 2: size() is unsigned, and the subtraction would
    // wrap to a huge number for an input of no bytes or one.
    for (; i + 2 < bytes.size(); i += 3)
    {
        // The cast to uint8_t comes first because char may be signed: a byte of 0xFF widened
        // directly would become all ones and overwrite the bits of its neighbours.
        const uint32_t bits = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                              uint32_t(uint8_t(bytes[i + 2]));
        for (int shift = 18; shift >= 0; shift -= 6)
            out += alphabet[(bits >> shift) & 63];
    }
    // One byte left over gives two characters and "==", two bytes give three and "="; the bits
    // that have no input are zero.
    if (i < bytes.size())
    {
        const uint32_t bits = uint32_t(uint8_t(bytes[i])) << 16 |
                              (i + 1 < bytes.size() ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
        out += alphabet[(bits >> 18) & 63];
        out += alphabet[(bits >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(bits >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

template <typename T> void append(std::string& bin, const std::vector<T>& values)
{
    bin.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// A columns x rows quad grid of vertices bound to 128 bones, with a clip of `keys` keys on
// every bone: the document's JSON text around a buffer `bin`.
std::string generated_json(int columns, int rows, int keys, std::string& bin)
{
    const int vertices = columns * rows;
    std::vector<float> positions, normals, uvs, weights, times, rotations;
    std::vector<uint8_t> joints;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            positions.insert(positions.end(), {float(x), float(y), 0});
            normals.insert(normals.end(), {0, 0, 1});
            uvs.insert(uvs.end(), {float(x) / float(columns), float(y) / float(rows)});
            // The columns are shared out in vertical bands, one per bone. With 300 columns the
            // last one gives 299 * 128 / 300 = 127, and since x is below columns the result stays
            // below kBones for other widths too.
            const uint8_t bone = uint8_t(x * kBones / columns);
            // The second influence is the next bone, wrapping from 127 to 0. The two unused slots
            // have weight 0, and the weights of a vertex add up to 1.
            joints.insert(joints.end(), {bone, uint8_t((bone + 1) % kBones), 0, 0});
            weights.insert(weights.end(), {0.75f, 0.25f, 0, 0});
        }
    std::vector<uint32_t> indices;
    for (int y = 0; y + 1 < rows; ++y)
        for (int x = 0; x + 1 < columns; ++x)
        {
            // c and d are the vertices of the next row above a and b. Both triangles share the
            // diagonal a-d and run counter-clockwise seen from +z, which agrees with the normals
            // (0, 0, 1).
            const uint32_t a = uint32_t(y * columns + x), b = a + 1, c = a + uint32_t(columns), d = c + 1;
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    // glTF matrices are column-major, so the translation sits in the last four numbers: the
    // inverse bind of bone b moves by -b along x.
    std::vector<float> binds;
    for (int b = 0; b < kBones; ++b)
        binds.insert(binds.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -float(b), 0, 0, 1});
    for (int k = 0; k < keys; ++k)
    {
        times.push_back(float(k) / 30.0f);
        // A quaternion holds the sine and cosine of half the angle, so each key turns 0.01 radians
        // further about z: key 100 has half = 0.5, a turn of 1 radian.
        const float half = 0.005f * float(k);
        rotations.insert(rotations.end(), {0, 0, std::sin(half), std::cos(half)});
    }

    std::string views, accessors;
    int count = 0;
    // Appends one block to the buffer along with its view and its accessor, which get the same
    // number, so accessor n reads view n. The offset must be taken before the bytes go in, and
    // byteLength leaves out the padding.
    const auto add = [&](const std::string& bytes, int components_count, int component_type, const char* type)
    {
        views += std::string(count ? "," : "") +
                 "{\"buffer\":0,\"byteOffset\":" + std::to_string(bin.size()) +
                 ",\"byteLength\":" + std::to_string(bytes.size()) + "}";
        accessors += std::string(count ? "," : "") + "{\"bufferView\":" + std::to_string(count) +
                     ",\"componentType\":" + std::to_string(component_type) +
                     ",\"count\":" + std::to_string(components_count) + ",\"type\":\"" + type + "\"}";
        bin += bytes;
        // Rounds the buffer up to a multiple of four, so that the next view starts aligned for
        // 4-byte components; 5 bytes would grow to 8.
        bin.resize((bin.size() + 3) & ~size_t(3), '\0');
        return count++;
    };
    const auto floats = [](const std::vector<float>& v)
    { return std::string(reinterpret_cast<const char*>(v.data()), v.size() * 4); };
    // The order of these calls fixes the accessor numbers that the JSON below names literally: 0
    // to 4 are the vertex attributes, 5 the indices, 6 the bind matrices, 7 the key times, 8 the
    // rotations. A block inserted in between shifts the later ones. In glTF 5126 means float, 5121
    // unsigned byte and 5125 unsigned 32-bit integer.
    add(floats(positions), vertices, 5126, "VEC3");
    add(floats(normals), vertices, 5126, "VEC3");
    add(floats(uvs), vertices, 5126, "VEC2");
    add(std::string(reinterpret_cast<const char*>(joints.data()), joints.size()), vertices, 5121, "VEC4");
    add(floats(weights), vertices, 5126, "VEC4");
    add(std::string(reinterpret_cast<const char*>(indices.data()), indices.size() * 4), int(indices.size()),
        5125, "SCALAR");
    add(floats(binds), kBones, 5126, "MAT4");
    add(floats(times), keys, 5126, "SCALAR");
    add(floats(rotations), keys, 5126, "VEC4");

    // Bone b is node b + 1; its children are bones 2b + 1 and 2b + 2.
    std::string nodes = "{\"mesh\":0,\"skin\":0}", joint_list, channels;
    for (int b = 0; b < kBones; ++b)
    {
        std::string children;
        // Bone 62 gets 125 and 126, bone 63 only 127 because 128 is past the end, and the bones
        // from 64 on are leaves.
        for (int child = 2 * b + 1; child <= 2 * b + 2 && child < kBones; ++child)
            children.append(children.empty() ? "" : ",").append(std::to_string(child + 1));
        nodes.append(",{\"name\":\"Bone").append(std::to_string(b)).append("\",\"translation\":[1,0,0]");
        // glTF does not allow an empty children array, so a leaf leaves the property out.
        if (!children.empty())
            nodes.append(",\"children\":[").append(children).append("]");
        nodes.append("}");
        joint_list.append(b ? "," : "").append(std::to_string(b + 1));
        // Every channel names sampler 0, so the keys are in the buffer once for all the bones: 240
        // keys take 240 * (4 + 16) = 4,800 bytes.
        channels.append(b ? "," : "")
            .append("{\"sampler\":0,\"target\":{\"node\":")
            .append(std::to_string(b + 1))
            .append(",\"path\":\"rotation\"}}");
    }
    // The scene's roots are node 0, the mesh, and node 1, which is bone 0. The text stops inside
    // the open "buffers" array because that entry differs between .gltf and .glb; the caller adds
    // it and closes the document.
    return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0,1]}],\"nodes\":[" + nodes +
           "],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"NORMAL\":1,\"TEXCOORD_0\":2,"
           "\"JOINTS_0\":3,\"WEIGHTS_0\":4},\"indices\":5}]}],\"skins\":[{\"joints\":[" +
           joint_list +
           "],\"inverseBindMatrices\":6}],\"animations\":[{\"name\":\"Wave\",\"samplers\":[{\"input\":7,"
           "\"output\":8}],\"channels\":[" +
           channels + "]}],\"bufferViews\":[" + views + "],\"accessors\":[" + accessors + "],\"buffers\":[";
}

void write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The generated character in the system's temporary folder, as .gltf and .glb; its path.
std::string generated(int columns, int rows, int keys, bool glb)
{
    const std::string stem =
        (std::filesystem::temp_directory_path() / ("quorv-gltfbench-" + std::to_string(columns) + "x" +
                                                   std::to_string(rows) + "-" + std::to_string(keys)))
            .string();
    const std::string path = stem + (glb ? ".glb" : ".gltf");
    // A file left by an earlier run is reused as it is, so after a change to generated_json the
    // old files have to be deleted before it shows.
    if (std::filesystem::exists(path))
        return path;
    std::string bin;
    std::string json = generated_json(columns, rows, keys, bin);
    if (!glb)
    {
        // byteLength is the size of the decoded bytes, not of the base64 text, which is about a
        // third longer.
        write(path, json + "{\"uri\":\"data:application/octet-stream;base64," + base64(bin) +
                        "\",\"byteLength\":" + std::to_string(bin.size()) + "}]}");
        return path;
    }
    // A first buffer without a uri stands for the binary chunk of the .glb.
    json += "{\"byteLength\":" + std::to_string(bin.size()) + "}]}";
    // Chunks must end on a multiple of four, and spaces after the JSON are harmless to a parser.
    // This has to come before the lengths are written below.
    json.resize((json.size() + 3) & ~size_t(3), ' ');
    // Copies the number in memory order; .glb wants little-endian, so this relies on a
    // little-endian machine.
    const auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // 28 is the 12-byte file header plus two chunk headers of 8 bytes: 1,000 bytes of JSON and 200
    // of data make 1,228. The explicit length 4 keeps the NUL of "BIN\0", without which the data
    // would start one byte early.
    write(path, "glTF" + u32(2) + u32(uint32_t(28 + json.size() + bin.size())) + u32(uint32_t(json.size())) +
                    "JSON" + json + u32(uint32_t(bin.size())) + std::string("BIN\0", 4) + bin);
    return path;
}

void read_file(benchmark::State& state, const std::string& path)
{
    // Skips the case instead of ending the whole run. This also catches the message that
    // packed_cesium_man returns in place of a path.
    if (!std::filesystem::exists(path))
    {
        state.SkipWithError(("missing: " + path).c_str());
        return;
    }
    size_t vertices = 0;
    for (auto _ : state)
    {
        source::Description description = read_gltf(path);
        // The description dies with each iteration, so freeing it is part of the time and the
        // count has to be taken here.
        vertices = description.meshes.empty() ? 0 : description.meshes[0].primitives[0].positions.size();
        benchmark::DoNotOptimize(description);
    }
    state.counters["vertices"] = double(vertices);
    state.counters["bytes"] = double(std::filesystem::file_size(path));
}

void read_with_assimp(benchmark::State& state, const std::string& path)
{
    if (!std::filesystem::exists(path))
    {
        state.SkipWithError(("missing: " + path).c_str());
        return;
    }
    for (auto _ : state)
    {
        // The importer owns the scene and frees it on destruction, so a new one each time pays for
        // reading and freeing, as read_file does.
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, 0);
        if (scene == nullptr)
        {
            state.SkipWithError(importer.GetErrorString());
            return;
        }
        benchmark::DoNotOptimize(scene);
    }
}

// full: 300 x 207 = 62,100 vertices (the 62k-vertex character), half: 150 x 207; clip 240 keys
// or 480 keys (8 s or 16 s at 30 keys per second) on each of 128 bones.
void BM_Generated(benchmark::State& state)
{
    const int columns = int(state.range(0)), keys = int(state.range(1));
    // The file is made before the timed loop starts. With the rows fixed at 207, the columns alone
    // scale the mesh.
    read_file(state, generated(columns, 207, keys, state.range(2) != 0));
}
void generated_sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"columns", "keys", "glb"});
    // From the first case to the second only the vertices double, from the second to the third
    // only the keys.
    for (int glb = 0; glb < 2; ++glb)
        benchmark->Args({150, 240, glb})->Args({300, 240, glb})->Args({300, 480, glb});
    benchmark->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Generated)->Apply(generated_sizes);

void BM_GeneratedAssimp(benchmark::State& state)
{
    const int columns = int(state.range(0)), keys = int(state.range(1));
    read_with_assimp(state, generated(columns, 207, keys, state.range(2) != 0));
}
BENCHMARK(BM_GeneratedAssimp)->Apply(generated_sizes);

// The position in this list is the benchmark's argument, so reordering it changes what a case
// number means.
const char* const kShared[] = {
    "khronos/CesiumMan/CesiumMan.gltf",   "khronos/RiggedSimple/RiggedSimple.gltf",
    "khronos/SimpleSkin/SimpleSkin.gltf", "khronos/InterpolationTest/interpolation_test.gltf",
    "raylib/greenman/greenman.glb",       "assimp/gltf/quad_skin.glb",
};

void BM_Shared(benchmark::State& state)
{
    read_file(state, std::string(QUORV_TESTDATA_DIR) + "/" + kShared[state.range(0)]);
    state.SetLabel(kShared[state.range(0)]);
}
// DenseRange includes its end, hence the - 1: six files give the arguments 0 to 5.
BENCHMARK(BM_Shared)->DenseRange(0, int(std::size(kShared)) - 1)->Unit(benchmark::kMillisecond);

void BM_SharedAssimp(benchmark::State& state)
{
    read_with_assimp(state, std::string(QUORV_TESTDATA_DIR) + "/" + kShared[state.range(0)]);
    state.SetLabel(kShared[state.range(0)]);
}
BENCHMARK(BM_SharedAssimp)->DenseRange(0, int(std::size(kShared)) - 1)->Unit(benchmark::kMillisecond);

// CesiumMan as gltfpack writes it (quantized; quantized and meshopt-compressed; neither), made
// in the temporary folder when gltfpack is installed.
const char* const kPackOptions[] = {"", "-cc", "-noq"};

// Packs once and reuses the file in later calls. On failure the returned text is no existing path,
// so the readers skip the case and show it as the reason.
std::string packed_cesium_man(int option)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("quorv-gltfbench-cesiumman" + std::string(kPackOptions[option]) + ".glb"))
                                 .string();
    if (!std::filesystem::exists(path))
    {
        // The quotes keep a folder name with spaces in one piece, and the redirection keeps
        // gltfpack's output out of the results table.
        const std::string command = "gltfpack -i '" + std::string(QUORV_TESTDATA_DIR) +
                                    "/khronos/CesiumMan/CesiumMan.gltf' -o '" + path + "' " +
                                    kPackOptions[option] + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return "gltfpack failed or is not installed";
    }
    return path;
}

void BM_Packed(benchmark::State& state)
{
    read_file(state, packed_cesium_man(int(state.range(0))));
    state.SetLabel(std::string("CesiumMan gltfpack ") + kPackOptions[state.range(0)]);
}
// The end of the range is written out here and for BM_PackedAssimp, so a new entry in kPackOptions
// needs both raised.
BENCHMARK(BM_Packed)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_PackedAssimp(benchmark::State& state)
{
    read_with_assimp(state, packed_cesium_man(int(state.range(0))));
    state.SetLabel(std::string("CesiumMan gltfpack ") + kPackOptions[state.range(0)]);
}
BENCHMARK(BM_PackedAssimp)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
