// Walks any bytes as a chunk tree, entering every chunk and touching every payload byte.
// Run: scripts/fuzz.sh 60, or build/fuzz/bin/fuzz_chunkreader -max_total_time=60 fuzz/seeds/chunkreader
#include "basic/chunkreader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

unsigned g_sink;

void walk(ChunkReader& reader, int depth)
{
    const uint8_t* data = reader.data();
    for (uint32_t i = 0; i < reader.data_size(); ++i)
        g_sink += data[i];
    g_sink += reader.id();
    if (depth > 4096)
        return;
    while (reader.enter())
    {
        walk(reader, depth + 1);
        reader.leave();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // An exact-size heap copy: the sanitizer then sees a read one byte past the input.
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(block, bytes, size);
    ChunkReader reader;
    if (reader.open(size ? block : nullptr, static_cast<uint32_t>(size)) == 0)
        walk(reader, 0);
    std::free(block);
    return 0;
}
