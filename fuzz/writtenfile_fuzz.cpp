// Reads any bytes as a whole mesh file and as a whole animation file, the readers the tools
// use, and touches what they kept: every vertex, triangle corner, bone, key and finding.
// Run: scripts/fuzz.sh 60, or build/fuzz/bin/fuzz_writtenfile -max_total_time=60 fuzz/seeds/writtenfile
#include "vornak/animfile.h"
#include "vornak/meshfile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

float g_sink;

void touch(const MeshFile& file)
{
    for (int m = 0; m < file.mesh_count(); ++m)
    {
        const MeshFileMesh& mesh = file.mesh(m);
        for (int v = 0; v < mesh.vertex_count; ++v)
            g_sink += file.vertex(mesh, v).position[0] + file.vertex(mesh, v).uv[1];
        for (int t = 0; t < mesh.triangle_count; ++t)
            g_sink += file.vertex(mesh, file.triangle(mesh, t)[2]).normal[2];
        for (int b = 0; b < mesh.bone_count; ++b)
            g_sink += float(std::strlen(file.bone_name(file.bone(mesh.first_bone + b))));
    }
    for (int i = 0; i < file.problems().kept_count(); ++i)
        g_sink += float(std::strlen(file.problems().at(i).text));
}

void touch(const AnimFile& file)
{
    for (int t = 0; t < file.tree_count(); ++t)
    {
        const AnimFileTree& tree = file.tree(t);
        for (int b = 0; b < tree.bone_count; ++b)
        {
            const AnimFileBone& bone = file.bone(tree.first_bone + b);
            for (int k = 0; k < bone.key_count; ++k)
                g_sink += file.key(bone, k).rotation[3];
        }
        // Summed as floats: two durations near the int32 limits overflow an int.
        g_sink += float(file.engine_duration(t, true)) + float(file.engine_duration(t, false));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // An exact-size heap copy: the sanitizer then sees a read one byte past the input.
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(block, bytes, size);
    MeshFile mesh;
    mesh.read(size ? block : nullptr, static_cast<uint32_t>(size));
    touch(mesh);
    AnimFile animation;
    animation.read(size ? block : nullptr, static_cast<uint32_t>(size));
    touch(animation);
    std::free(block);
    return 0;
}
