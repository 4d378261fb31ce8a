/*
 * Opens, creates, sizes and maps files through handles and checks the error that each failure
 * leaves. The tests use relative names inside a temporary folder. Sharing is tried both within
 * this process and from a forked child, whose outcome travels back as its exit status. A created
 * file is sized before it is mapped, and view and handle are released separately, because a view
 * stays usable after its handle is closed.
 */
#include "platform/filemapping.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using quorv_test::read_file;
using quorv_test::TempDir;
using quorv_test::write_file;

namespace
{

// Runs `attempt` in a child process and returns its exit status (what a second program sees).
template <typename Attempt> int in_other_process(Attempt attempt)
{
    pid_t child = fork();
    // _exit skips the destructors and exit handlers copied from the parent, so the child neither
    // removes the temporary folder nor prints test results of its own.
    if (child == 0)
        _exit(attempt());
    int status = 0;
    waitpid(child, &status, 0);
    // 100 stands for a child that did not exit normally and lies outside the results 0 to 2 of
    // other_process_open.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// 0 when another process could open the file, 1 when it was refused for sharing, 2 otherwise.
int other_process_open(const std::string& name, bool create)
{
    // The last error has to be judged inside the child: the parent has its own memory and would
    // not see the value set there.
    return in_other_process(
        [&]
        {
            FileHandle file =
                create ? create_file_always(name.c_str(), AccessHint::sequential)
                       : open_existing_file(name.c_str(), FileAccess::read, AccessHint::sequential);
            if (file != invalid_file_handle)
            {
                close_file(file);
                return 0;
            }
            return last_error() == error_sharing_violation ? 1 : 2;
        });
}

TEST(FileMapping, HeldFileRefusesEveryOtherOpener)
{
    TempDir dir(true);
    write_file("held.vna", std::string(64, 'x'));
    // The same file is opened with and without the leading ".\\", so the refusal must depend on
    // the file and not on the spelling of its name.
    FileHandle held = open_existing_file(".\\held.vna", FileAccess::read, AccessHint::sequential);
    ASSERT_NE(held, invalid_file_handle);

    // A second opener in this process is refused too; its failed open closes a descriptor of
    // the same file, which must not drop the holder's lock.
    EXPECT_EQ(open_existing_file("held.vna", FileAccess::read_write, AccessHint::random),
              invalid_file_handle);
    EXPECT_EQ(last_error(), error_sharing_violation);

    // Comes after the failed open above on purpose: it shows that the holder's lock survived that
    // failure.
    EXPECT_EQ(other_process_open("held.vna", false), 1);
    EXPECT_EQ(other_process_open("held.vna", true), 1);
    EXPECT_EQ(read_file("held.vna").size(), 64u) << "a refused create must not cut the held file";

    close_file(held);
    EXPECT_EQ(other_process_open("held.vna", false), 0);
}

TEST(FileMapping, CreateOverLongerFileGivesExactlyTheSizeInZeros)
{
    TempDir dir(true);
    write_file("out.vn3", std::string(100, 'x'));
    FileHandle file = create_file_always("out.vn3", AccessHint::sequential);
    ASSERT_NE(file, invalid_file_handle);
    // The create has already dropped the 100 old bytes, so growing to 20 yields zeros only.
    // Mapping must wait for this step, since an empty file cannot be mapped.
    ASSERT_TRUE(set_file_size(file, 20));
    EXPECT_EQ(file_size(file), 20);
    MappedView view = map_view(file, FileAccess::read_write, AccessHint::sequential);
    ASSERT_NE(view.data, nullptr);
    ASSERT_EQ(view.size, 20u);
    EXPECT_EQ(std::string(static_cast<char*>(view.data), 20), std::string(20, '\0'));
    // Five bytes without a terminator; the other fifteen must stay zero in the file.
    std::memcpy(view.data, "CHUNK", 5);
    unmap_view(view);
    // Unmapping clears the caller's view, which is what makes a second unmap harmless in the next
    // test.
    EXPECT_EQ(view.data, nullptr);
    close_file(file);
    EXPECT_EQ(read_file("out.vn3"), std::string("CHUNK") + std::string(15, '\0'));

    // And a created file that did not exist.
    file = create_file_always(".\\new.vn3", AccessHint::random);
    ASSERT_NE(file, invalid_file_handle);
    EXPECT_EQ(file_size(file), 0);
    close_file(file);
}

TEST(FileMapping, ReadViewShowsTheFile)
{
    TempDir dir(true);
    write_file("in.vna", "abc");
    FileHandle file = open_existing_file("in.vna", FileAccess::read, AccessHint::random);
    ASSERT_NE(file, invalid_file_handle);
    MappedView view = map_view(file, FileAccess::read, AccessHint::random);
    close_file(file); // the view outlives the handle
    ASSERT_EQ(view.size, 3u);
    EXPECT_EQ(std::string(static_cast<const char*>(view.data), 3), "abc");
    unmap_view(view);
    unmap_view(view); // an empty view is ignored
}

TEST(FileMapping, FailuresSetTheLastError)
{
    TempDir dir(true);
    struct Case
    {
        const char* name;
        unsigned error;
    };
    // A missing folder is reported like a missing file, and opening a folder itself counts as
    // access denied.
    const Case cases[] = {{"missing.vna", error_file_not_found},
                          {"", error_file_not_found},
                          {"nodir\\x.vna", error_file_not_found},
                          {".", error_access_denied}};
    for (const Case& c : cases)
    {
        // Reset each time, so that the error of the case before cannot satisfy this one.
        set_last_error(error_success);
        EXPECT_EQ(open_existing_file(c.name, FileAccess::read, AccessHint::sequential), invalid_file_handle)
            << c.name;
        EXPECT_EQ(last_error(), c.error) << c.name;
    }
    EXPECT_EQ(create_file_always("nodir\\x.vna", AccessHint::sequential), invalid_file_handle);
    EXPECT_EQ(last_error(), error_file_not_found);

    write_file("empty.vna", "");
    FileHandle file = open_existing_file("empty.vna", FileAccess::read, AccessHint::sequential);
    ASSERT_NE(file, invalid_file_handle);
    MappedView view = map_view(file, FileAccess::read, AccessHint::sequential);
    // A file of length zero opens normally and fails only when it is mapped.
    EXPECT_EQ(view.data, nullptr);
    EXPECT_EQ(last_error(), error_file_invalid);
    close_file(file);

    // The invalid handle is accepted by all three calls: sizing reports false, asking the size
    // gives -1 and closing does nothing.
    EXPECT_FALSE(set_file_size(invalid_file_handle, 4));
    EXPECT_EQ(file_size(invalid_file_handle), -1);
    close_file(invalid_file_handle);
}

} // namespace
