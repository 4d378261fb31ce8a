/*
 * Sets a drive root, translates Windows file names with native_path and compares the results with
 * a table of native names.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

namespace
{

// The root outlives the loop that sets it, so the destructor clears it for later tests.
struct DriveRootReset
{
    ~DriveRootReset() { platform::set_drive_root(nullptr); }
};

TEST(NativePath, TranslatesWindowsNames)
{
    DriveRootReset reset;
    struct Case
    {
        const char* root;
        const char* windows;
        const char* native;
    };
    const Case cases[] = {
        {nullptr, ".\\zanthor.ini", "./zanthor.ini"},
        {nullptr, "c:\\profile.txt", "profile.txt"},
        {nullptr, "C:\\logs\\game.log", "logs/game.log"},
        {nullptr, "c:profile.txt", "profile.txt"},
        {nullptr, "\\profile.txt", "profile.txt"},
        {nullptr, "sub\\dir/file.vn3", "sub/dir/file.vn3"},
        {nullptr, "/tmp/out.vn3", "/tmp/out.vn3"},
        {nullptr, "c:\\", "."},
        {"/var/drive", "c:\\profile.txt", "/var/drive/profile.txt"},
        {"/var/drive/", "d:\\a\\b.txt", "/var/drive/a/b.txt"},
        {"/var/drive", "\\\\x.txt", "/var/drive/x.txt"},
        {"/var/drive", ".\\vornak.ini", "./vornak.ini"},
        {"/var/drive", "/abs/name", "/abs/name"},
    };
    for (const Case& c : cases)
    {
        platform::set_drive_root(c.root);
        EXPECT_EQ(platform::native_path(c.windows), c.native)
            << c.windows << " with root " << (c.root ? c.root : "-");
    }
    EXPECT_EQ(platform::native_path(nullptr), "");
}

} // namespace
