// The input size limit: a huge scene file is refused from its size alone, before any reader
// opens it.
#include "limitedinfo.h"
#include "runquorv.h"
#include "support/tempdir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{

using quorv_test::run_quorv;
using quorv_test::TempDir;

// A file of `size` zero bytes that takes no disk space.
void make_sparse(const std::string& path, off_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

TEST(CliLimits, AScenePastTheInputSizeLimitIsRefusedAtOnce)
{
    TempDir dir;
    const std::string gib = dir.file("zeros.glb"), three = dir.file("three.fbx");
    make_sparse(gib, off_t(1) << 30);
    make_sparse(three, off_t(3) << 30);
    struct Case
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"info", gib, "--max-input-size", "512M"},
         gib + ": 1073741824 bytes is past the input size limit of 536870912 bytes"},
        {{"export", gib, "-o", dir.file("x.vn3"), "--max-input-size=1000000"},
         gib + ": 1073741824 bytes is past the input size limit of 1000000 bytes"},
        // The default limit, 2 GiB.
        {{"export", three, "-o", dir.file("x.vn3")},
         three + ": 3221225472 bytes is past the input size limit of 2147483648 bytes"},
    };
    for (const Case& c : cases)
    {
        const auto run = run_quorv(c.arguments);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(run.err, "quorv: error: " + c.message + " (--max-input-size BYTES raises it)\n");
    }
    EXPECT_EQ(quorv_test::folder_entries(dir.path()), (std::vector<std::string>{"three.fbx", "zeros.glb"}));
}

// Under the limit, a gigabyte that cannot be glTF is refused from its first bytes (it would
// otherwise be read whole before its header was looked at). The address space is held to
// 256 MiB, so reading it whole would fail another way.
TEST(CliLimits, AHugeFileThatIsNotGltfIsRefusedFromItsFirstBytes)
{
    TempDir dir;
    const std::string glb = dir.file("zeros.glb"), gltf = dir.file("zeros.gltf");
    make_sparse(glb, off_t(1) << 30);
    make_sparse(gltf, off_t(1) << 30);
    cli_test::expect_info_refused_in_256_mib({
        {glb, "not a binary glTF file (no 'glTF' header)"},
        {gltf, "not valid JSON: a glTF document is a JSON object, and this file does not begin with one"},
    });
}

TEST(CliLimits, ALimitThatIsNotANumberIsAUsageError)
{
    const std::pair<const char*, const char*> cases[] = {
        {"--max-input-size", "-1"},
        {"--max-input-size", "12X"},
        {"--max-input-size", "1.5G"},
        {"--max-input-size", "99999999999999999999"},
        {"--max-input-size", "17179869184G"},
        {"--max-memory", "lots"},
        {"--max-memory", "4T"},
        {"--timeout", "10s"},
        {"--timeout", "-5"},
        {"--timeout", "999999999"},
    };
    for (const auto& [option, value] : cases)
    {
        const auto run = run_quorv({"info", "x.json", option, value});
        EXPECT_EQ(run.status, 1) << option << " " << value << ": " << run.err;
        EXPECT_EQ(run.err.rfind(std::string("quorv: error: ") + option + " " + value + ": ", 0), 0u)
            << run.err;
    }
    const auto accepted = run_quorv({"info", quorv_test::cli_scene("one-bone.json"), "--max-memory", "0",
                                     "--timeout", "0", "--max-input-size", "1K"});
    EXPECT_EQ(accepted.status, 0) << accepted.err;
}

} // namespace
