#pragma once
// Test helpers shared by every suite.
#include <string>

namespace quorv_test
{

// A fresh directory under the system's temporary folder, removed with everything in it
// when the object goes. With `enter` the process works inside it until then, so settings,
// logs and reports written to the current directory stay out of the source tree.
class TempDir
{
public:
    explicit TempDir(bool enter = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string previous_cwd_;
};

// The whole contents of a file ("" when it cannot be read) and a file written from bytes.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// The folder of third-party test characters, or "" when this clone has none beside it.
std::string testdata_dir();

} // namespace quorv_test
