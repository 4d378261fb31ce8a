/*
 * Finds a companion file by following the /proc/self/exe link to the running program and testing
 * two places relative to it.
 */
#include "host/import/description/companionfile.h"

#include <filesystem>

std::string companion_file_path(const std::string& name)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return name;
    const std::filesystem::path beside = self.parent_path() / name;
    const std::filesystem::path installed = self.parent_path() / ".." / "lib" / "quorv" / name;
    // When neither place holds the file, the path beside the program is returned.
    if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error))
        return installed.lexically_normal().string();
    return beside.string();
}
