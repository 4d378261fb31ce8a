#pragma once
// What a written file holds, in a line a user can check at a glance: read back from the
// file's own chunks (8-byte headers: uint32 size including the header, uint16 id, uint16
// number of direct sub-chunks), never trusting a size beyond the bytes that are there.
#include <cstdint>
#include <optional>
#include <string>

struct MeshFileSummary
{
    int meshes = 0;        // chunks 1 under the root chunk 0
    int64_t vertices = 0;  // counts of the position lists (chunk 2)
    int64_t triangles = 0; // plain index counts (chunk 5) / 3
    int bones = 0;         // bone chunks 6, at any depth
};

struct AnimationFileSummary
{
    int bone_trees = 0; // chunks 8 under the root chunk 0
    int bones = 0;      // chunks 8 at any depth
    int64_t keys = 0;   // key counts of the key lists (chunk 7)
};

// None when the bytes are not a well-formed chunk tree with a root chunk 0.
std::optional<MeshFileSummary> summarise_mesh_file(const std::string& bytes);
std::optional<AnimationFileSummary> summarise_animation_file(const std::string& bytes);

// "1,234 bytes: 1 mesh, 4 vertices, 2 triangles, 2 bones"; "1,234 bytes" alone when the file
// cannot be read as its kind. `animation` selects the animation file's reading.
std::string describe_written_file(const std::string& path, bool animation);

// "clip 'Walk': 1.25 s in the source, exported as 38 steps of 1/30 s (1.267 s); the engine
// plays it 1266 ms looping, 1233 ms one-shot": the engine's lengths read from the written
// animation file's first tree (the one the engine plays) by the engine's rule, never from the
// range. Without them (a file that cannot be read, no tree) the line stops after the range.
std::string describe_clip_length(const std::string& path, const std::string& clip, double source_seconds,
                                 long long exported_steps);
