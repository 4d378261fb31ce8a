// export --list-outputs --json: every file of a run, known before it runs. The scenes: the
// sample walker (one skeleton, two clips in a mesh of two primitives: read whole) and the
// CMake example's rider (two skeletons of one primitive each, four clips, its buffer in
// rider.bin: settled by its JSON alone), also as a .glb.
#include "runquorv.h"
#include "support/tempdir.h"
#include "support/testcharacters.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

using quorv_test::read_file;
using quorv_test::run_quorv;
using quorv_test::TempDir;
using quorv_test::write_file;

namespace
{

const std::string examples = std::string(QUORV_SOURCE_DIR) + "/examples";

void put_u32(std::string& bytes, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes += char((value >> (8 * k)) & 0xff);
}

// The rider as one .glb: its JSON chunk, then its buffer as the binary chunk.
std::string rider_glb()
{
    nlohmann::json document = nlohmann::json::parse(read_file(examples + "/cmake/art/rider.gltf"));
    document["buffers"][0].erase("uri");
    std::string json = document.dump();
    json.append((4 - json.size() % 4) % 4, ' ');
    std::string bin = read_file(examples + "/cmake/art/rider.bin");
    bin.append((4 - bin.size() % 4) % 4, '\0');
    std::string glb = "glTF";
    put_u32(glb, 2);
    put_u32(glb, uint32_t(12 + 8 + json.size() + 8 + bin.size()));
    put_u32(glb, uint32_t(json.size()));
    glb += "JSON" + json;
    put_u32(glb, uint32_t(bin.size()));
    glb += std::string("BIN") + '\0' + bin;
    return glb;
}

std::vector<std::string> files_of(const std::string& listing)
{
    std::vector<std::string> files;
    const nlohmann::json parsed = nlohmann::json::parse(listing);
    for (const auto& output : parsed["outputs"])
        files.push_back(output["file"].get<std::string>() + " " + output["type"].get<std::string>());
    return files;
}

TEST(ListOutputs, TheJsonNamesEveryFileWithItsTypeSkeletonAndClipAndTheFilesRead)
{
    TempDir dir;
    const std::string rider = examples + "/cmake/art/rider.gltf";
    const auto run = run_quorv({"export", rider, "-o", "out/r.vn3", "--type", "both", "--clip", "Run_*",
                                "--depfile", "out/r.d", "--list-outputs", "--json"},
                               {dir.path(), {}});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json listing = nlohmann::json::parse(run.out);
    EXPECT_EQ(listing["schema"], "quorv-outputs/1");
    EXPECT_EQ(listing["scene"], rider);
    EXPECT_TRUE(listing["asset"].is_null());
    EXPECT_EQ(files_of(run.out),
              (std::vector<std::string>{"out/r_Hips.vn3 mesh", "out/r_Hips_Run_Fast.vna animation",
                                        "out/r_Hips_Run_Slow.vna animation", "out/r_Tail.vn3 mesh",
                                        "out/r_Tail_Run_Fast.vna animation",
                                        "out/r_Tail_Run_Slow.vna animation", "out/r.d depfile"}));
    EXPECT_EQ(listing["outputs"][1]["skeleton"], "Hips");
    EXPECT_EQ(listing["outputs"][1]["clip"], "Run_Fast");
    EXPECT_TRUE(listing["outputs"][0]["clip"].is_null());
    ASSERT_EQ(listing["inputs"].size(), 2u);
    EXPECT_EQ(listing["inputs"][0], rider);
    EXPECT_NE(listing["inputs"][1].get<std::string>().find("rider.bin"), std::string::npos);
    EXPECT_EQ(quorv_test::folder_entries(dir.path()), std::vector<std::string>{}); // nothing written

    const auto alone = run_quorv({"export", rider, "-o", "r.vn3", "--json"}, {dir.path(), {}});
    EXPECT_EQ(alone.status, 1);
    EXPECT_NE(alone.err.find("--json: export prints JSON for --list-outputs only"), std::string::npos);
}

// What the JSON alone settles is what the whole read finds: --mesh '*' (every mesh) takes the
// whole read, for a mesh pattern is the reshaping's to apply.
TEST(ListOutputs, TheOutlineListsWhatTheWholeReadLists)
{
    TempDir dir;
    write_file(dir.file("rider.glb"), rider_glb());
    write_file(dir.file("rider.quorv.json"),
               R"({"version": 1, "clips": [{"clip": "Walk", "stem": "walking"}]})");
    const std::string rider = examples + "/cmake/art/rider.gltf", walker = examples + "/walker.glb";
    const std::vector<std::vector<std::string>> cases = {
        {rider, "-o", "r.vna", "--clip", "all"},
        {rider, "-o", "r.vn3", "--type", "both", "--clip", "Run_*", "--clip", "Idle"},
        {"rider.glb", "-o", "r.vn3"},
        {"rider.glb", "-o", "r.vna", "--asset", "rider.quorv.json"},
        {walker, "-o", "w.vn3", "--type", "both", "--clip", "all"},
        {walker, "-o", "w.vn3", "--type", "both", "--clip", "Idle", "--report", "w.json"},
    };
    for (const auto& words : cases)
    {
        std::vector<std::string> outline{"export"};
        outline.insert(outline.end(), words.begin(), words.end());
        outline.insert(outline.end(), {"--list-outputs", "--json"});
        std::vector<std::string> whole = outline;
        whole.insert(whole.end(), {"--mesh", "*"});
        const auto from_outline = run_quorv(outline, {dir.path(), {}});
        const auto from_whole = run_quorv(whole, {dir.path(), {}});
        ASSERT_EQ(from_outline.status, 0) << words[0] << from_outline.err;
        ASSERT_EQ(from_whole.status, 0) << words[0] << from_whole.err;
        EXPECT_EQ(nlohmann::json::parse(from_outline.out), nlohmann::json::parse(from_whole.out)) << words[0];
    }
}

// The shared characters, FBX ones too (their outline is the FBX records', the whole read the
// supervised Assimp child's): each option set lists the same files either way.
TEST(ListOutputs, SharedCharactersListTheSameFilesFromTheirOutline)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    TempDir dir;
    for (const char* character : quorv_test::test_character_paths([](const auto&) { return true; }))
        for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
                 {"-o", "x.vn3", "--type", "both", "--clip", "all"}, {"-o", "x.vna", "--clip", "*a*"}})
        {
            std::vector<std::string> outline{"export", quorv_test::testdata_dir() + "/" + character};
            outline.insert(outline.end(), options.begin(), options.end());
            outline.insert(outline.end(), {"--list-outputs", "--json"});
            std::vector<std::string> whole = outline;
            whole.insert(whole.end(), {"--mesh", "*"});
            const auto from_outline = run_quorv(outline, {dir.path(), {}});
            const auto from_whole = run_quorv(whole, {dir.path(), {}});
            EXPECT_EQ(from_outline.status, from_whole.status) << character << "\n" << from_outline.err;
            if (from_outline.status == 0 && from_whole.status == 0)
            {
                EXPECT_EQ(nlohmann::json::parse(from_outline.out), nlohmann::json::parse(from_whole.out))
                    << character;
            }
        }
}

// A .glb's list comes from its JSON chunk: a binary chunk cut short (the export itself refuses
// the file) is never read.
TEST(ListOutputs, AGlbIsListedFromItsJsonChunkAlone)
{
    TempDir dir;
    const std::string glb = rider_glb();
    const uint32_t json_size = uint32_t(uint8_t(glb[12])) | uint32_t(uint8_t(glb[13])) << 8;
    write_file(dir.file("cut.glb"), glb.substr(0, 12 + 8 + json_size + 8 + 16));
    const auto listed = run_quorv(
        {"export", "cut.glb", "-o", "c.vna", "--clip", "Idle", "--list-outputs", "--json"}, {dir.path(), {}});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(files_of(listed.out),
              (std::vector<std::string>{"c_Hips.vna animation", "c_Tail.vna animation"}));
    const auto exported = run_quorv({"export", "cut.glb", "-o", "c.vna", "--clip", "Idle"}, {dir.path(), {}});
    EXPECT_EQ(exported.status, 2);
    EXPECT_NE(exported.err.find("cut.glb: truncated"), std::string::npos) << exported.err;
    // A clip the outline does not hold is refused as the export refuses it.
    const auto missing = run_quorv(
        {"export", "cut.glb", "-o", "c.vna", "--clip", "Jump", "--list-outputs", "--json"}, {dir.path(), {}});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(
        missing.err.find("cut.glb: no clip 'Jump' (the clips are 'Idle', 'Walk', 'Run_Fast', 'Run_Slow'"),
        std::string::npos)
        << missing.err;
}

} // namespace
