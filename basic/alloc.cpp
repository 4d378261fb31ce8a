#include "basic/alloc.h"

#include "basic/profiler.h"

#include <cstdlib>
#include <cstring>

namespace
{

struct BlockHeader
{
    std::int32_t size;
    std::int32_t section;
};
static_assert(sizeof(BlockHeader) == alloc_header_size);

void* crt_allocate(std::size_t size)
{
    return std::malloc(size);
}
void crt_release(void* block)
{
    std::free(block);
}
void* crt_reallocate(void* block, std::size_t size)
{
    return std::realloc(block, size);
}

constinit AllocFunctions g_functions = {crt_allocate, crt_release, crt_reallocate};
constinit std::int32_t g_untracked = 0;

constexpr std::size_t max_block = 0x7FFFFFFF - alloc_header_size;

BlockHeader* header_of(const void* address)
{
    return static_cast<BlockHeader*>(const_cast<void*>(address)) - 1;
}

// The profiler that accounts a new block, or null when the untracked total does.
Profiler* accounting_profiler()
{
    Profiler* profiler = active_profiler();
    return profiler && !profiler_busy() ? profiler : nullptr;
}

} // namespace

void* allocate(std::size_t size)
{
    if (size > max_block)
        return nullptr;
    void* block = g_functions.allocate(size + alloc_header_size);
    // Only a block that exists is counted: a failed allocation leaves the totals alone.
    if (!block)
        return nullptr;
    BlockHeader* header = static_cast<BlockHeader*>(block);
    header->size = static_cast<std::int32_t>(size);
    // The header's section says where the block was charged: a block counted in the
    // untracked total records -1 (also while the profiler is busy or has no open section),
    // so that its release is taken from the same place.
    Profiler* profiler = accounting_profiler();
    header->section = profiler ? profiler->current_section() : -1;
    if (header->section >= 0)
        profiler->memory_alloc(header->size);
    else
        g_untracked += header->size;
    return header + 1;
}

void release(void* address)
{
    if (!address)
        return;
    BlockHeader* header = header_of(address);
    Profiler* profiler = accounting_profiler();
    if (profiler && header->section >= 0)
        profiler->memory_free(header->size, header->section);
    else
        g_untracked -= header->size;
    g_functions.release(header);
}

void* reallocate(void* address, std::size_t size)
{
    if (!address)
        return allocate(size);
    if (size > max_block)
        return nullptr;
    BlockHeader* old_header = header_of(address);
    std::int32_t old_size = old_header->size;
    void* block = g_functions.reallocate(old_header, size + alloc_header_size);
    if (!block)
        return nullptr;
    BlockHeader* header = static_cast<BlockHeader*>(block);
    header->size = static_cast<std::int32_t>(size);
    // The block keeps its section; only the change in size is charged, to the same place.
    Profiler* profiler = accounting_profiler();
    if (profiler && header->section >= 0)
        profiler->memory_free(old_size - header->size, header->section);
    else
        g_untracked += header->size - old_size;
    return header + 1;
}

std::size_t allocated_size(const void* address)
{
    return address ? static_cast<std::size_t>(header_of(address)->size) : 0;
}

std::int32_t untracked_bytes()
{
    return g_untracked;
}

AllocFunctions set_alloc_functions(AllocFunctions functions)
{
    AllocFunctions previous = g_functions;
    g_functions.allocate = functions.allocate ? functions.allocate : crt_allocate;
    g_functions.release = functions.release ? functions.release : crt_release;
    g_functions.reallocate = functions.reallocate ? functions.reallocate : crt_reallocate;
    return previous;
}
