// --depfile: after an export, a line Make and Ninja read, naming what was written and every
// file the export read, with Make's special characters escaped.
#include "runquorv.h"
#include "support/tempdir.h"

#include "host/cli/commands/depfile.h"
#include "host/cli/exitcodes.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

using quorv_test::run_quorv;
using quorv_test::TempDir;

uint32_t u32(const std::string& bytes, size_t at)
{
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The walker as a .gltf whose buffer is the file "my data.bin" beside it.
void write_walker_with_external_buffer(const std::string& folder)
{
    const std::string glb = quorv_test::read_file(std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb");
    const uint32_t json_length = u32(glb, 12);
    std::string json = glb.substr(20, json_length);
    const uint32_t bin_length = u32(glb, 20 + json_length);
    const std::string bin = glb.substr(28 + json_length, bin_length);
    // The walker's one buffer is the BIN chunk: give it a name instead.
    const size_t buffers = json.find("\"buffers\":[{");
    ASSERT_NE(buffers, std::string::npos);
    json.insert(buffers + std::strlen("\"buffers\":[{"), "\"uri\":\"my%20data.bin\",");
    quorv_test::write_file(folder + "/walker.gltf", json);
    quorv_test::write_file(folder + "/my data.bin", bin);
}

TEST(CliDepfile, NamesTheWrittenFilesAndEveryFileTheExportRead)
{
    TempDir dir;
    write_walker_with_external_buffer(dir.path());
    const auto run = run_quorv(
        {"export", dir.file("walker.gltf"), "-o", dir.file("hero.vna"), "--depfile", dir.file("hero.d")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string folder = dir.path();
    std::string escaped;
    for (char c : folder)
        escaped += c == ' ' ? std::string("\\ ") : std::string(1, c);
    EXPECT_EQ(quorv_test::read_file(dir.file("hero.d")),
              escaped + "/hero.vna: " + escaped + "/walker.gltf " + escaped + "/my\\ data.bin\n");

    // A failed export writes none.
    const auto failed = run_quorv(
        {"export", dir.file("missing.gltf"), "-o", dir.file("x.vn3"), "--depfile", dir.file("x.d")});
    EXPECT_EQ(failed.status, 2);
    EXPECT_TRUE(quorv_test::read_file(dir.file("x.d")).empty());
}

TEST(CliDepfile, MakesSpecialCharactersEscaped)
{
    struct Case
    {
        std::string target, input, line;
    };
    const Case cases[] = {
        {"out dir/a#1.vn3", "x y.bin", "out\\ dir/a\\#1.vn3: x\\ y.bin\n"},
        {"b$.vna", "tab\there", "b$$.vna: tab\\\there\n"},
        {"c:d.vn3", "e:f.bin", "c\\:d.vn3: e\\:f.bin\n"},
        // '%' makes a target a pattern; in a prerequisite of an explicit rule it is a letter.
        {"50%.vn3", "50%.bin", "50\\%.vn3: 50%.bin\n"},
        // Backslashes before an escaped character are doubled, others are letters.
        {"a\\ b.vn3", "x.glb", "a\\\\\\ b.vn3: x.glb\n"},
        {"plain\\name.vn3", "x.glb", "plain\\name.vn3: x.glb\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(depfile_text({c.target}, {c.input}), c.line) << c.target;
}

// A line break, or a backslash ending a name, cannot be said to Make: refused before any
// work, nothing written.
TEST(CliDepfile, ANameMakeCannotExpressIsRefusedBeforeAnyWork)
{
    TempDir dir;
    for (const char* name : {"two\nlines.vn3", "carriage\rreturn.vn3"})
    {
        SCOPED_TRACE(name);
        const auto run = run_quorv({"export", quorv_test::cli_scene("one-bone.json"), "-o", dir.file(name),
                                    "--depfile", dir.file("x.d")});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("a file name with a line break cannot be written for Make"), std::string::npos)
            << run.err;
        EXPECT_EQ(quorv_test::folder_entries(dir.path()), std::vector<std::string>{}) << run.err;
    }
    EXPECT_THROW(depfile_text({"x.vn3"}, {"ends\\"}), CommandError);
}

TEST(CliDepfile, IsRefusedForABatch)
{
    TempDir dir;
    const auto run = run_quorv(
        {"export", quorv_test::cli_scene("one-bone.json"), "-d", dir.path(), "--depfile", dir.file("x.d")});
    EXPECT_EQ(run.status, 1) << run.err;
}

} // namespace
