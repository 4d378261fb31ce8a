#pragma once
// The largest counts quorv reads, far beyond any real character, so that a small or damaged
// file cannot ask for gigabytes before anything is checked: a count past them is refused,
// naming the file and the count, before room for it is taken.
//
// - nodes in a scene: 1,048,576 (a character with its props has hundreds, a level a few
//   thousand);
// - vertices in a mesh (one primitive, or one mesh of an FBX or COLLADA file): 4,194,304, 64
//   times the 65,536 one exported mesh can hold;
// - keys in one animated part (a curve): 4,194,304, 39 hours at 30 keys a second.
#include "host/import/description/description.h"

#include <cstdint>
#include <string>

inline constexpr uint64_t kMaxNodes = uint64_t(1) << 20;
inline constexpr uint64_t kMaxVertices = uint64_t(1) << 22;
inline constexpr uint64_t kMaxKeys = uint64_t(1) << 22;

// "" when `count` of `what` ("nodes", "vertices", "keys") is within `limit`, else the fault:
// "5000000 vertices in meshes[0], more than the 4194304 quorv reads".
std::string count_fault(uint64_t count, uint64_t limit, const char* what, const std::string& where);

// Throws SceneError for a description with a count past these limits.
void check_description_counts(const source::Description& description);
