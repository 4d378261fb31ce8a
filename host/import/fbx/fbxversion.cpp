/*
 * Finds an FBX file's version from its first 64 KiB, without parsing records, and refuses versions
 * that are too old with an advice to convert. Zero stands for a version that could not be found,
 * and such a file is let through here.
 */
#include "host/import/fbx/fbxversion.h"

#include "host/import/description/sceneerror.h"

#include <cctype>
#include <cstring>
#include <fstream>

namespace fbx
{

// A file that cannot be opened reads as empty and so gives 0, not an error.
uint32_t file_version(const std::string& path)
{
    // The header extension comes first in an ASCII file, after the opening comments.
    constexpr size_t kLooked = 64 * 1024;
    std::ifstream in(path, std::ios::binary);
    std::string start(kLooked, '\0');
    in.read(start.data(), std::streamsize(start.size()));
    start.resize(size_t(in.gcount()));
    constexpr char kMagic[] = "Kaydara FBX Binary  \0\x1a\0"; // 23 bytes with its zeros
    // Taken from sizeof because strlen would stop at the first embedded zero.
    constexpr size_t kMagicSize = sizeof kMagic - 1;
    if (start.size() >= kMagicSize && std::memcmp(start.data(), kMagic, kMagicSize) == 0)
    {
        if (start.size() < kMagicSize + 4)
            return 0;
        const auto* b = reinterpret_cast<const unsigned char*>(start.data() + kMagicSize);
        // Assembled low byte first, whatever the host's byte order: E8 1C 00 00 gives 7400.
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    const size_t at = start.find("FBXVersion:");
    if (at == std::string::npos)
        return 0;
    size_t k = at + std::strlen("FBXVersion:");
    while (k < start.size() && (start[k] == ' ' || start[k] == '\t'))
        ++k;
    uint32_t version = 0;
    // Six digits at most keep the value within 999999, so it cannot overflow.
    for (size_t digits = 0;
         k < start.size() && std::isdigit(static_cast<unsigned char>(start[k])) && digits < 6; ++k, ++digits)
        version = version * 10 + uint32_t(start[k] - '0');
    return version;
}

void require_readable_version(const std::string& path)
{
    const uint32_t version = file_version(path);
    if (version == 0 || version >= kOldestReadVersion)
        return;
    // Version 6100 gives 6 and 61 % 10 = 1, hence "6.1".
    const std::string dotted = std::to_string(version / 1000) + "." + std::to_string(version / 100 % 10);
    throw SceneError(path + ": FBX " + dotted + " (version " + std::to_string(version) +
                     "): the reader takes FBX 7.1 (FBX 2011) and later; open the file in the modelling "
                     "program or a converter and save it again as a newer FBX");
}

} // namespace fbx
