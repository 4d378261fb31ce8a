// Reads any bytes as an FBX file's own records (binary when they begin with the binary magic,
// else ASCII), the reader the Assimp reader uses for what Assimp drops. Run: scripts/fuzz.sh 60,
// or build/fuzz/bin/fuzz_fbxrecords -max_total_time=60 fuzz/seeds/fbxrecords
// (seeds: any small FBX files, binary and ASCII).
#include "host/import/description/sceneerror.h"
#include "host/import/fbx/fbxrecords.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // An exact-size heap copy: the sanitizer then sees a read one byte past the input.
    char* block = static_cast<char*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(block, bytes, size);
    try
    {
        // Small limits keep every allocation the input can ask for small.
        fbx::RecordLimits limits;
        limits.records = 1 << 16;
        limits.array_elements = 1 << 16;
        const std::vector<fbx::Record> records = fbx::parse_records(block, size, "fuzz.fbx", limits);
        (void)records;
    }
    catch (const SceneError&)
    {
    }
    std::free(block);
    return 0;
}
