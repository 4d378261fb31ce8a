// Reads any bytes as a glTF scene, through the binary container (when they begin with "glTF")
// or as JSON text, down to the scene description. External buffers are refused: there is no
// folder. Run: scripts/fuzz.sh 60, or build/fuzz/bin/fuzz_gltfreader -max_total_time=60 fuzz/seeds/gltfreader
// (seeds: fuzz/make_gltfreader_seeds.py).
#include "host/import/description/countlimits.h"
#include "host/import/description/hierarchydepth.h"
#include "host/import/description/sceneerror.h"
#include "host/import/gltf/gltfreader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // An exact-size heap copy: the sanitizer then sees a read one byte past the input.
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(block, bytes, size);
    const bool binary = size >= 4 && std::memcmp(block, "glTF", 4) == 0;
    try
    {
        // A small limit keeps every allocation the input can ask for small.
        const source::Description description =
            gltf::read_gltf_bytes(block, size, binary ? "fuzz.glb" : "fuzz.gltf", "", uint64_t(1) << 20);
        // The checks every description passes before anything walks it.
        check_description_counts(description);
        check_hierarchy_depth(description);
    }
    catch (const SceneError&)
    {
    }
    std::free(block);
    return 0;
}
