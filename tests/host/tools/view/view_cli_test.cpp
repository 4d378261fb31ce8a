// `quorv view` as a user runs it: it refuses what `quorv check` refuses, with check's exit
// status and words, and writes nothing then; a page that passes holds everything it needs
// (the files' bytes, our scripts) and asks the network for nothing.
#include "exported.h"
#include "host/tools/viewpage.h"
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace
{

using quorv_test::read_file;
using quorv_test::run_quorv;

TEST(ViewCommand, WritesOnePageThatHoldsTheFilesAndOurScripts)
{
    tools_test::Exported files;
    const std::string page = files.file("walk.html");
    const auto run = run_quorv({"view", files.file("walk.vn3"), files.file("walk.vna"), "-o", page});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("1 clip"), std::string::npos) << run.out;
    const std::string text = read_file(page);
    EXPECT_NE(text.find(base64_of(read_file(files.file("walk.vn3")))), std::string::npos);
    EXPECT_NE(text.find(base64_of(read_file(files.file("walk.vna")))), std::string::npos);
    EXPECT_NE(text.find("\"clip\":\"walk\""), std::string::npos);
    for (const char* script : {"function readMeshFile", "function readAnimFile", "getContext('webgl2'"})
        EXPECT_NE(text.find(script), std::string::npos) << script;
    for (const char* outside :
         {"http://", "https://", "<script src", "<link", "fetch(", "XMLHttpRequest", "@SCRIPTS@"})
        EXPECT_EQ(text.find(outside), std::string::npos) << outside;
}

TEST(ViewCommand, RefusesAsCheckRefusesAndWritesNothing)
{
    tools_test::Exported files;
    const std::string page = files.file("no.html");
    // The walk's first position made not a number (offset 28: chunk 0, chunk 1, chunk 2, count).
    std::string damaged = read_file(files.file("walk.vn3"));
    damaged.replace(28, 4, std::string("\x00\x00\xc0\x7f", 4));
    quorv_test::write_file(files.file("damaged.vn3"), damaged);
    const struct
    {
        std::vector<std::string> files;
        int status;
    } cases[] = {
        {{files.file("walk.vn3"), files.file("one.vna")}, 4}, // an animation of another skeleton
        {{files.file("damaged.vn3"), files.file("walk.vna")}, 4},
        {{files.file("missing.vn3")}, 2},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> check = {"check"}, view = {"view"};
        check.insert(check.end(), c.files.begin(), c.files.end());
        view.insert(view.end(), c.files.begin(), c.files.end());
        view.insert(view.end(), {"-o", page});
        const auto checked = run_quorv(check), viewed = run_quorv(view);
        EXPECT_EQ(checked.status, c.status) << c.files[0];
        EXPECT_EQ(viewed.status, c.status) << c.files[0] << viewed.err;
        // check's first finding is view's first error.
        std::string first = checked.status == 2 ? checked.err : checked.out;
        while (first.find(": ok\n") != std::string::npos && first.find(": ok\n") < first.find('\n') + 1)
            first.erase(0, first.find('\n') + 1);
        first = first.substr(0, first.find('\n'));
        if (first.rfind("quorv: error: ", 0) != 0)
            first = "quorv: error: " + first;
        EXPECT_EQ(viewed.err.substr(0, viewed.err.find('\n')), first) << viewed.err;
        EXPECT_EQ(read_file(page), "");
    }
    EXPECT_EQ(run_quorv({"view", files.file("walk.vn3")}).status, 1) << "no page named";
}

} // namespace
