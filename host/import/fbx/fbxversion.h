#pragma once
// The oldest FBX the reader takes. Assimp 5.2 reads FBX 7.1 (FBX 2011) and later and refuses
// older files with words of its own that do not say what to do; the version is read here first
// so that the refusal says it: save the file again as a newer FBX.
//
//   binary  "Kaydara FBX Binary  \0\x1a\0" then the version, u32 little endian (7100 = 7.1)
//   ASCII   "FBXVersion: 7100" inside FBXHeaderExtension, near the file's start
#include <cstdint>
#include <string>

namespace fbx
{

inline constexpr uint32_t kOldestReadVersion = 7100;

// The file's FBX version (6100 for 6.1), or 0 where the start of the file does not say.
uint32_t file_version(const std::string& path);

// Throws SceneError naming the file and both versions for an FBX older than 7.1.
void require_readable_version(const std::string& path);

} // namespace fbx
