/*
 * Maps temporary files into memory through MappedFile and checks the view, the sizes and what is
 * on disk afterwards. It also covers opens that give a null view, an object that is opened twice,
 * and the hold a mapped file has against other processes, which is tried from a forked child.
 */
#include "basic/mappedfile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using quorv_test::read_file;
using quorv_test::TempDir;
using quorv_test::write_file;

TEST(MappedFile, CreateWriteCutsALongerFileAndViewsZeros)
{
    TempDir dir;
    String name(dir.file("out.vn3").c_str());
    // Longer than the 12 bytes asked for and full of 'x', so old length or old contents would
    // show.
    write_file(dir.file("out.vn3"), std::string(100, 'x'));

    MappedFile file;
    unsigned char* view = static_cast<unsigned char*>(file.create_write(name, 12, true));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(file.size(), 12);
    EXPECT_EQ(file.file_size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(view[i], 0) << "byte " << i;
    // The first and last bytes show that the whole range is writable and reaches the file by the
    // time it is closed.
    view[0] = 'A';
    view[11] = 'Z';
    file.close();
    EXPECT_EQ(read_file(dir.file("out.vn3")), std::string("A") + std::string(10, '\0') + "Z");
}

TEST(MappedFile, OpenReadOfAMissingFileLeavesItClosed)
{
    TempDir dir;
    MappedFile file;
    EXPECT_EQ(file.open_read(String(dir.file("missing.vna").c_str()), true), nullptr);
    EXPECT_EQ(file.view(), nullptr);
    EXPECT_EQ(file.file_size(), 0);
    // Closing is allowed although nothing was opened.
    file.close();
}

TEST(MappedFile, AnEmptyFileCannotBeMapped)
{
    TempDir dir;
    write_file(dir.file("empty"), "");
    MappedFile file;
    // The file exists, but a mapping needs a length above 0, so the result is null as for a
    // missing file.
    EXPECT_EQ(file.open_read(String(dir.file("empty").c_str()), false), nullptr);
}

TEST(MappedFile, ASecondOpenClosesTheFirst)
{
    TempDir dir;
    write_file(dir.file("a"), "first");
    write_file(dir.file("b"), "second!");
    MappedFile file;
    ASSERT_NE(file.open_read(String(dir.file("a").c_str()), true), nullptr);
    const char* view = static_cast<const char*>(file.open_read(String(dir.file("b").c_str()), true));
    ASSERT_NE(view, nullptr);
    // The length is given because the view has no terminating zero.
    EXPECT_EQ(std::string(view, 7), "second!");
    EXPECT_EQ(file.size(), 7);
    // The first file is free again.
    MappedFile other;
    EXPECT_NE(other.open_read_write(String(dir.file("a").c_str()), false), nullptr);
}

TEST(MappedFile, AHeldFileIsRefusedToAnotherProcess)
{
    TempDir dir;
    write_file(dir.file("held"), "bytes");
    MappedFile holder;
    ASSERT_NE(holder.open_read(String(dir.file("held").c_str()), true), nullptr);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        MappedFile intruder;
        // create_write is tried only if open_read was refused. Its 3 bytes are fewer than the 5 in
        // the file, so a cut would be seen.
        bool refused = intruder.open_read(String(dir.file("held").c_str()), true) == nullptr &&
                       intruder.create_write(String(dir.file("held").c_str()), 3, true) == nullptr;
        // _exit ends the child without running destructors or the rest of the test program, which
        // belong to the parent. The exit code carries the result.
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The refused create_write did not cut the held file.
    EXPECT_EQ(read_file(dir.file("held")), "bytes");
}
