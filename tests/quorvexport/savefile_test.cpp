#include "exporttest.h"

#include "basic/alloc.h"
#include "basic/chunkstream.h"
#include "platform/lasterror.h"
#include "platform/outputfile.h"
#include "quorvexport/savefile.h"
#include "support/tempdir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using export_test::DebugCapture;

namespace
{

void* refuse(std::size_t)
{
    return nullptr;
}

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(SaveChunkStream, WritesExactlyTheStreamAndLeavesNoTemporaryFile)
{
    quorv_test::TempDir dir;
    const std::string out = dir.file("out.vn3");
    quorv_test::write_file(out, "a much longer previous file than the new one");
    ChunkStream stream;
    ASSERT_EQ(stream.open(1024, 1024), 0);
    stream.chunk_begin(0);
    stream.chunk_end();
    ASSERT_EQ(save_chunk_stream(stream, out.c_str()), 0);
    EXPECT_EQ(quorv_test::read_file(out), export_test::Bytes().header(8, 0, 0).str());
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.vn3"});
    EXPECT_EQ(platform::save_failure(), platform::error_success);
}

TEST(SaveChunkStream, AStreamThatFailedToGrowIsNotSaved)
{
    quorv_test::TempDir dir;
    const std::string out = dir.file("out.vn3");
    quorv_test::write_file(out, "previous");
    ChunkStream stream;
    ASSERT_EQ(stream.open(16, 16), 0);
    stream.chunk_begin(0);
    const AllocFunctions previous = set_alloc_functions({refuse, nullptr, nullptr});
    const char bytes[64] = {};
    stream.write(bytes, sizeof bytes);
    set_alloc_functions(previous);
    stream.chunk_end();
    ASSERT_TRUE(stream.failed());
    DebugCapture debug;
    EXPECT_EQ(save_chunk_stream(stream, out.c_str()), 1);
    EXPECT_EQ(quorv_test::read_file(out), "previous");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.vn3"});
    EXPECT_EQ(debug.text(), "QuorvExport: not enough memory to build \"" + out + "\"; nothing was written\n");
}

TEST(SaveChunkStream, AFolderUnderTheOutputNameIsLeftAloneAndNoTemporaryFileStays)
{
    quorv_test::TempDir dir;
    const std::string out = dir.file("taken");
    std::filesystem::create_directory(out);
    quorv_test::write_file(dir.file("taken/inside"), "x");
    ChunkStream stream;
    ASSERT_EQ(stream.open(1024, 1024), 0);
    stream.chunk_begin(0);
    stream.chunk_end();
    DebugCapture debug;
    EXPECT_EQ(save_chunk_stream(stream, out.c_str()), 1);
    EXPECT_EQ(quorv_test::read_file(dir.file("taken/inside")), "x");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"taken"});
    EXPECT_EQ(debug.text(),
              "QuorvExport: cannot write \"" + out + "\": a folder is in the way; it was left as it was\n");
    // The host learns why from the platform, not from the text.
    EXPECT_EQ(platform::save_failure(), platform::error_directory_not_supported);
}
