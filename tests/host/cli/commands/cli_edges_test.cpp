// Input at the edges, each refused with one line before any work: hierarchies past the depth
// limit in every format, files that are not regular files, files whose first bytes are not what
// their name says, counts no character needs. Every fixture is generated, small, by the test.
#include "limitedinfo.h"
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{

using quorv_test::run_quorv;
using quorv_test::TempDir;
using quorv_test::write_file;

const std::string kWalker = std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb";

// A JSON scene: a chain of `depth` nodes, each the child of the one before, a triangle skinned
// to the last.
std::string json_chain(int depth)
{
    std::string nodes = "{\"name\": \"B0\"}";
    for (int i = 1; i < depth; ++i)
        nodes += ",\n{\"name\": \"B" + std::to_string(i) + "\", \"parent\": " + std::to_string(i - 1) + "}";
    const std::string last = std::to_string(depth - 1);
    const std::string vertex = "{\"bone\": " + last + ", \"offset\": [0, 0, 0]}";
    return "{\"nodes\": [" + nodes +
           ",\n{\"name\": \"Skin\", \"object\": {\"type\": \"mesh\", \"mesh\": {\"vertices\": [[0, 0, 0], "
           "[1, 0, "
           "0], [0, 1, 0]], \"faces\": [[0, 1, 2]]}, \"derived\": [{\"modifiers\": [{\"type\": \"physique\", "
           "\"bind\": [{\"node\": " +
           last + ", \"transform\": {}}], \"vertices\": [" + vertex + ", " + vertex + ", " + vertex +
           "]}]}]}}]}\n";
}

// A glTF document: a chain of `depth` nodes and nothing else.
std::string gltf_chain(int depth)
{
    std::string nodes;
    for (int i = 0; i < depth; ++i)
        nodes += std::string(i ? "," : "") + "{\"name\": \"N" + std::to_string(i) + "\"" +
                 (i + 1 < depth ? ", \"children\": [" + std::to_string(i + 1) + "]" : "") + "}";
    return "{\"asset\": {\"version\": \"2.0\"}, \"scene\": 0, \"scenes\": [{\"nodes\": [0]}], \"nodes\": [" +
           nodes + "]}";
}

// A COLLADA document: a chain of `depth` joint nodes.
std::string collada_chain(int depth)
{
    std::string nodes;
    for (int i = 0; i < depth; ++i)
        nodes +=
            "<node id=\"n" + std::to_string(i) + "\" name=\"n" + std::to_string(i) + "\" type=\"JOINT\">";
    for (int i = 0; i < depth; ++i)
        nodes += "</node>";
    return "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
           "version=\"1.4.1\"><asset><up_axis>Y_UP</up_axis></asset><library_visual_scenes><visual_scene "
           "id=\"s\">" +
           nodes +
           "</visual_scene></library_visual_scenes><scene><instance_visual_scene "
           "url=\"#s\"/></scene></COLLADA>\n";
}

// An ASCII FBX file: a chain of `depth` joints, each connected to the one before.
std::string fbx_chain(int depth)
{
    std::string text =
        "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: "
        "7400\n}\nObjects:  {\n";
    for (int i = 0; i < depth; ++i)
        text += "\tModel: " + std::to_string(1000 + i) + ", \"Model::j" + std::to_string(i) +
                "\", \"LimbNode\" {\n\t}\n";
    text += "}\nConnections:  {\n\tC: \"OO\",1000,0\n";
    for (int i = 1; i < depth; ++i)
        text += "\tC: \"OO\"," + std::to_string(1000 + i) + "," + std::to_string(999 + i) + "\n";
    return text + "}\n";
}

std::string too_deep(const std::string& path, int depth, const std::string& node)
{
    return "quorv: error: " + path + ": the node hierarchy is " + std::to_string(depth) +
           " levels deep (at node '" + node + "'), more than the 256 levels quorv reads\n";
}

TEST(CliEdges, AHierarchyPastTheDepthLimitIsRefusedWithOneLineInEveryFormat)
{
    TempDir dir;
    // 50,000 levels overflowed the stack of every export; 257 is the first depth refused.
    write_file(dir.file("deep.json"), json_chain(50000));
    write_file(dir.file("past.json"), json_chain(257));
    write_file(dir.file("deep.gltf"), gltf_chain(50000));
    // A COLLADA visual scene is a node of its own, above the chain.
    write_file(dir.file("past.dae"), collada_chain(256));
    // Counted from the files' own text and records before Assimp, whose recursion would crash
    // its child first.
    write_file(dir.file("deep.dae"), collada_chain(50000));
    write_file(dir.file("deep.fbx"), fbx_chain(50000));
    struct Case
    {
        std::vector<std::string> arguments;
        std::string err;
    };
    const Case cases[] = {
        {{"export", dir.file("deep.json"), "-o", dir.file("x.vn3")},
         too_deep(dir.file("deep.json"), 50000, "B49999")},
        {{"info", dir.file("deep.json")}, too_deep(dir.file("deep.json"), 50000, "B49999")},
        {{"export", dir.file("past.json"), "-o", dir.file("x.vn3"), "--type", "both"},
         too_deep(dir.file("past.json"), 257, "B256")},
        {{"export", dir.file("deep.gltf"), "-o", dir.file("x.vn3")},
         too_deep(dir.file("deep.gltf"), 50000, "N49999")},
        {{"info", dir.file("past.dae")}, too_deep(dir.file("past.dae"), 257, "n255")},
        {{"info", dir.file("deep.dae")}, too_deep(dir.file("deep.dae"), 50001, "n49999")},
        {{"export", dir.file("deep.fbx"), "-o", dir.file("x.vn3")},
         too_deep(dir.file("deep.fbx"), 50000, "j49999")},
        // A character named by --skeleton is held to the same limit.
        {{"export", kWalker, "--skeleton", dir.file("deep.gltf"), "-o", dir.file("x.vna"), "--type",
          "animation"},
         too_deep(dir.file("deep.gltf"), 50000, "N49999")},
    };
    for (const Case& c : cases)
    {
        const auto run = run_quorv(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments[1];
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(quorv_test::folder_entries(dir.path()),
              (std::vector<std::string>{"deep.dae", "deep.fbx", "deep.gltf", "deep.json", "past.dae",
                                        "past.json"}));

    // At the limit the chain is exported.
    write_file(dir.file("limit.json"), json_chain(256));
    const auto run = run_quorv({"export", dir.file("limit.json"), "-o", dir.file("limit.vn3")});
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST(CliEdges, AFifoOrADeviceIsRefusedWithoutBlocking)
{
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo.json").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo.fbx").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo.glb").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("buffer.bin").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo.vna").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.file("zero.gltf").c_str()), 0);
    write_file(
        dir.file("external.gltf"),
        "{\"asset\": {\"version\": \"2.0\"}, \"buffers\": [{\"uri\": \"buffer.bin\", \"byteLength\": 4}], "
        "\"bufferViews\": [{\"buffer\": 0, \"byteLength\": 4}], \"accessors\": [{\"bufferView\": 0, "
        "\"componentType\": 5126, \"type\": \"SCALAR\", \"count\": 1}], \"nodes\": [{\"name\": \"J\"}], "
        "\"animations\": [{\"channels\": [{\"sampler\": 0, \"target\": {\"node\": 0, \"path\": "
        "\"translation\"}}], \"samplers\": [{\"input\": 0, \"output\": 0}]}]}");
    const std::string fifo = "is not a regular file (a FIFO)";
    struct Case
    {
        std::vector<std::string> arguments;
        std::string err;
    };
    const Case cases[] = {
        {{"export", dir.file("fifo.json"), "-o", dir.file("x.vn3")}, dir.file("fifo.json") + ": " + fifo},
        {{"info", dir.file("fifo.fbx")}, dir.file("fifo.fbx") + ": " + fifo},
        {{"info", dir.file("fifo.glb")}, dir.file("fifo.glb") + ": " + fifo},
        {{"export", kWalker, "--skeleton", dir.file("fifo.fbx"), "-o", dir.file("x.vna"), "--type",
          "animation"},
         dir.file("fifo.fbx") + ": " + fifo},
        {{"info", dir.file("zero.gltf")}, dir.file("zero.gltf") + ": is not a regular file (a device)"},
        // The outline a build's listing reads first too (it waited for a writer).
        {{"export", dir.file("fifo.glb"), "-o", dir.file("x.vn3"), "--list-outputs", "--json"},
         dir.file("fifo.glb") + ": " + fifo},
        // The tools over written files too.
        {{"inspect", dir.file("fifo.vna")}, dir.file("fifo.vna") + ": " + fifo},
        {{"check", dir.file("fifo.vna")}, dir.file("fifo.vna") + ": " + fifo},
        {{"info", dir.file("external.gltf")},
         dir.file("external.gltf") + ": buffers[0].uri 'buffer.bin': " + fifo},
    };
    for (const Case& c : cases)
    {
        const auto run = run_quorv(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments[1];
        EXPECT_EQ(run.err, "quorv: error: " + c.err + "\n");
    }
}

// A file of `size` zero bytes after `head`, taking no disk space.
void make_sparse(const std::string& path, const std::string& head, off_t size)
{
    write_file(path, head);
    ASSERT_EQ(truncate(path.c_str(), size), 0);
}

// A gigabyte that is not what its name says is refused from its first 64 bytes, under an
// address space it could not be read whole in; the first bytes of each kind it may begin with
// are let through to its reader.
TEST(CliEdges, AFileIsRefusedFromItsFirstBytesWhenTheyCannotBeginItsFormat)
{
    TempDir dir;
    const off_t gib = off_t(1) << 30;
    make_sparse(dir.file("zeros.json"), "", gib);
    make_sparse(dir.file("zeros.fbx"), "", gib);
    make_sparse(dir.file("text.dae"), "COLLADA, but not XML\n", gib);
    const std::string zeros =
        "\"\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00...\"";
    cli_test::expect_info_refused_in_256_mib({
        {dir.file("zeros.json"),
         "not valid JSON: a JSON scene is an object, and this file begins with " + zeros},
        {dir.file("zeros.fbx"),
         "cannot be read as FBX: it begins with " + zeros +
             " (an FBX file begins with the binary FBX header or an ASCII FBX header)"},
        {dir.file("text.dae"),
         "cannot be read as COLLADA: it begins with \"COLLADA, but not...\" (a COLLADA file "
         "begins with an XML declaration or <COLLADA)"},
    });
    // What each format may begin with reaches its reader, which says what else is wrong.
    const std::pair<const char*, const char*> accepted[] = {
        {"ascii.fbx", "; FBX 7.4.0 project file\n"},
        {"bare.fbx", "FBXHeaderExtension:  {\n"},
        {"declared.dae", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"},
        {"bare.dae", "  <COLLADA>"},
        {"spaced.json", "\n\t {\"nodes\": 3}"},
    };
    for (const auto& [name, head] : accepted)
    {
        write_file(dir.file(name), head);
        const auto run = run_quorv({"info", dir.file(name)});
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_EQ(run.err.find("begins with"), std::string::npos) << run.err;
    }
}

// A glTF document whose accessors have no buffer view: each is all zeros however long, so a
// few hundred bytes could ask for gigabytes. Counts past the limits are refused before room is
// taken, and the values made are held to the files' size.
std::string gltf_counts(int64_t positions, int64_t keys, const char* path, const char* output)
{
    return "{\"asset\": {\"version\": \"2.0\"}, \"scene\": 0, \"scenes\": [{\"nodes\": [0, 1]}], \"nodes\": "
           "[{\"name\": \"J\"}, {\"name\": \"M\", \"mesh\": 0, \"skin\": 0}], \"skins\": [{\"joints\": "
           "[0]}], "
           "\"meshes\": [{\"primitives\": [{\"attributes\": {\"POSITION\": 0}}]}], \"accessors\": "
           "[{\"componentType\": 5126, \"type\": \"VEC3\", \"count\": " +
           std::to_string(positions) +
           ", \"min\": [0, 0, 0], \"max\": [0, 0, 0]}, {\"componentType\": 5126, \"type\": \"SCALAR\", "
           "\"count\": " +
           std::to_string(keys) + ", \"min\": [0], \"max\": [0]}, {\"componentType\": 5126, \"type\": \"" +
           output + "\", \"count\": " + std::to_string(keys) +
           "}], \"animations\": [{\"channels\": [{\"sampler\": 0, \"target\": {\"node\": 0, \"path\": \"" +
           path + "\"}}], \"samplers\": [{\"input\": 1, \"output\": 2}]}]}";
}

TEST(CliEdges, CountsNoCharacterNeedsAreRefusedBeforeRoomIsTaken)
{
    TempDir dir;
    const std::string vertices = dir.file("vertices.gltf"), keys = dir.file("keys.gltf"),
                      zeros = dir.file("zeros.gltf");
    write_file(vertices, gltf_counts(4194305, 1, "translation", "VEC3"));
    write_file(keys, gltf_counts(3, 4194305, "translation", "VEC3"));
    // 4,194,304 keys are within the limit, but their 80 MB of zeros are not within the values
    // a 600-byte file may make.
    write_file(zeros, gltf_counts(3, 4194304, "rotation", "VEC4"));
    const std::string zeros_size = std::to_string(std::filesystem::file_size(zeros));
    cli_test::expect_info_refused_in_256_mib({
        {vertices, "4194305 vertices in meshes[0].primitives[0], more than the 4194304 quorv reads"},
        {keys, "4194305 keys in animations[0].samplers[0].input, more than the 4194304 quorv reads"},
        {zeros, "accessors[2] (animations[0].samplers[0].output): the scene's data grows to more than " +
                    std::to_string(16 * std::stoull(zeros_size) + (64 << 20)) +
                    " bytes once read (16 times the " + zeros_size +
                    " bytes of its files, plus 64 MiB): no character needs as much"},
    });
}

// A scene refused for a reason both files share says so once.
TEST(CliEdges, ARefusalOfTypeBothIsOneLine)
{
    TempDir dir;
    // 65,537 vertices, one more than a mesh holds, all bound to one bone.
    std::string vertices, bindings, faces;
    for (int i = 0; i < 65537; ++i)
    {
        vertices += std::string(i ? "," : "") + "[" + std::to_string(i) + ",0,0]";
        bindings += std::string(i ? "," : "") + "{\"bone\":0,\"offset\":[0,0,0]}";
    }
    for (int i = 0; i + 2 < 65537; i += 3)
        faces += std::string(i ? "," : "") + "[" + std::to_string(i) + "," + std::to_string(i + 1) + "," +
                 std::to_string(i + 2) + "]";
    write_file(
        dir.file("big.json"),
        "{\"nodes\": [{\"name\": \"B\"}, {\"name\": \"Skin\", \"object\": {\"type\": \"mesh\", \"mesh\": "
        "{\"vertices\": [" +
            vertices + "], \"faces\": [" + faces +
            "]}, \"derived\": [{\"modifiers\": [{\"type\": \"physique\", \"bind\": [{\"node\": 0, "
            "\"transform\": {}}], \"vertices\": [" +
            bindings + "]}]}]}}]}");
    const auto run = run_quorv({"export", dir.file("big.json"), "-o", dir.file("big.vn3"), "--type", "both"});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err,
              "quorv: error: " + dir.file("big.json") +
                  ": the export failed: node \"Skin\": 65537 skin vertices; a mesh holds at most 65536; "
                  "the export stopped; nothing was written\n");
}

// quorv info bounds its work as the export does: a range of 2^31 ticks is counted from the
// keys (13 million grid times were stepped through one by one, for every bone).
TEST(CliEdges, InfoOnAHugeAnimationRangeCountsTheKeysFromTheKeys)
{
    TempDir dir;
    const std::string scene = json_chain(2);
    const std::string ranged = "{\"animation_range\": [0, 2147483520], " + scene.substr(1);
    write_file(dir.file("range.json"), ranged);
    const auto run = run_quorv({"info", dir.file("range.json"), "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The range's two ends on the grid are the bone's keys; the scene's keys lie between.
    EXPECT_NE(run.out.find("\"min\": 2,\n        \"max\": 2\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"end\": 447392.4"), std::string::npos) << run.out;
}

// The text of a file nested 20,000 bones deep took 900 MB (each line indented by its depth);
// it now fits an address space of 256 MiB.
TEST(CliEdges, InspectOfADeeplyNestedAnimationFileIsLinearInMemory)
{
    TempDir dir;
    const auto chunk = [](uint16_t id, uint16_t subs, const std::string& payload)
    {
        std::string out(8, '\0');
        const uint32_t size = uint32_t(payload.size() + 8);
        std::memcpy(&out[0], &size, 4);
        std::memcpy(&out[4], &id, 2);
        std::memcpy(&out[6], &subs, 2);
        return out + payload;
    };
    const std::string no_keys = chunk(7, 0, std::string(4, '\0'));
    std::string bones;
    for (int level = 0; level < 20000; ++level)
        bones = chunk(8, level ? 2 : 1, no_keys + bones);
    write_file(dir.file("deep.vna"), chunk(0, 1, bones));
    quorv_test::RunOptions limited;
    limited.address_space_limit = uint64_t(256) << 20;
    const auto run = run_quorv({"inspect", dir.file("deep.vna")}, limited);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("(depth 19999) 19999: 0 keys\n"), std::string::npos);
}

} // namespace
