#include "host/cli/heapsetup.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

// A run builds its scene, writes its files and ends, and on this kind of work the kernel's
// page faults cost as much as the work itself: a large mesh export touched 9,000 fresh pages.
// So freed memory is kept for the next allocation (every block below 64 MiB comes from the
// heap, reused, and the heap is not trimmed), and the heap is taken in 128 MiB pieces, the first
// of which the kernel may back with 2 MiB pages (a hint: where transparent huge pages are off,
// nothing changes). A piece is address space only; pages are made as they are first touched.
namespace
{

constexpr size_t heap_piece = size_t(128) << 20;

// Grows the heap by one piece at once and marks it for 2 MiB pages. Not under the address
// sanitizer, whose allocator does not take memory from the heap.
void take_the_first_piece()
{
#if !defined(__SANITIZE_ADDRESS__)
    constexpr uintptr_t large_page = uintptr_t(2) << 20;
    mallopt(M_TOP_PAD, int(heap_piece));
    // A block larger than the heap's free end makes the heap grow by it and the piece.
    void* probe = std::malloc(size_t(1) << 20);
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t start = (reinterpret_cast<uintptr_t>(probe) + large_page - 1) & ~(large_page - 1);
    if (probe && end > start + large_page)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    std::free(probe);
#endif
}

} // namespace

void set_up_the_heap()
{
    constexpr int keep = 64 << 20;
    mallopt(M_MMAP_THRESHOLD, keep);
    mallopt(M_TRIM_THRESHOLD, int(2 * heap_piece));
    take_the_first_piece();
}
