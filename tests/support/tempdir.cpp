/*
 * Gives tests a scratch directory tied to an object's lifetime, plus whole-file binary reading and
 * writing and a lookup of the test data folder.
 */
#include "tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace quorv_test
{

TempDir::TempDir(bool enter)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorv-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
    if (enter)
    {
        previous_cwd_ = std::filesystem::current_path().string();
        std::filesystem::current_path(path_);
    }
}

TempDir::~TempDir()
{
    // The error_code overloads keep a failed cleanup from throwing out of the destructor. The
    // working directory is restored first, so the process is not left inside a removed folder.
    std::error_code ignored;
    if (!previous_cwd_.empty())
        std::filesystem::current_path(previous_cwd_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string testdata_dir()
{
    std::error_code ignored;
    if (std::filesystem::is_directory(QUORV_TESTDATA_DIR, ignored))
        return QUORV_TESTDATA_DIR;
    return "";
}

} // namespace quorv_test
