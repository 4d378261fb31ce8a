#pragma once
// The allocation wrappers. Every object and every array storage of the system is taken
// from `allocate` and given back with `release`. Each block carries an 8-byte header in
// front of the caller's bytes:
//
//   offset 0  int32  size     the byte count the caller asked for
//   offset 4  int32  section  the profiler section current when the block was made,
//                             -1 when no profiler was active
//
// While no profiler is active (and inside the plug-in none ever is) every block counts in
// the untracked total instead of a profiler section.
//
// The header keeps blocks 8-byte aligned, not 16: only types with an alignment of 8 or
// less may live in these blocks (the containers check it at compile time).
#include <cstddef>
#include <cstdint>
#include <new>

constexpr std::size_t alloc_header_size = 8;
constexpr std::size_t alloc_alignment = 8;

// Returns `size` bytes, or null when the allocation function fails or the size cannot be
// recorded in the header (above INT32_MAX - 8).
void* allocate(std::size_t size);

// Gives a block from `allocate` back; null does nothing.
void release(void* address);

// Resizes a block from `allocate`, keeping its section; only the difference between the new
// and the old size is charged. Null behaves as `allocate`. Returns null (the old block stays
// valid and unchanged) when the reallocation function fails.
void* reallocate(void* address, std::size_t size);

// The byte count a block was allocated with (read from its header); 0 for null.
std::size_t allocated_size(const void* address);

// Bytes allocated and not released while no profiler accounting applied.
std::int32_t untracked_bytes();

// The functions underneath, replaceable (tests use it to simulate a failing allocator).
struct AllocFunctions
{
    void* (*allocate)(std::size_t size);
    void (*release)(void* block);
    void* (*reallocate)(void* block, std::size_t size);
};

// Installs `functions` (any null member falls back to the run-time library's malloc, free or
// realloc) and returns the previous set.
AllocFunctions set_alloc_functions(AllocFunctions functions);

// A base for the system's own classes: their new and delete go through the wrappers.
// The operators do not throw, so `new T` yields null when memory runs out and the
// creating code tests for it. Types aligned above 8 must not derive from it (the header
// gives 8-byte alignment only); over-aligned new is deleted so the compiler rejects most.
class Allocated
{
public:
    static void* operator new(std::size_t size) noexcept { return allocate(size); }
    static void* operator new[](std::size_t size) noexcept { return allocate(size); }
    static void operator delete(void* address) noexcept { release(address); }
    static void operator delete[](void* address) noexcept { release(address); }
    static void* operator new(std::size_t size, void* place) noexcept { return (void)size, place; }
    static void operator delete(void*, void*) noexcept {}
    static void* operator new(std::size_t, std::align_val_t) = delete;
    static void* operator new[](std::size_t, std::align_val_t) = delete;
};
