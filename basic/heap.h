#pragma once
// Heap: a block heap. Many small requests are carved from large blocks, without headers or
// alignment, and are given back only all at once. A request that can never fit, or a new
// block that cannot be had, shows the heap notice and ends the process with exit code 3.
//
// HeapObject is the base of objects that may live inside a Heap: `new (heap) T(...)` makes
// one there, plain `new T(...)` takes it from the allocation wrappers, and `delete` on either
// runs the destructor but returns the memory only for the second kind; the Heap returns the
// first kind with everything else it holds.
#include "basic/alloc.h"
#include "basic/array.h"

#include <cstddef>
#include <cstdint>

class Heap : public Allocated
{
public:
    // The block list starts with room for this many blocks, then doubles.
    static constexpr int initial_block_slots = 16;

    Heap() = default;
    ~Heap();
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    // Prepares blocks of `size` bytes. -1 asks for the heap's whole current capacity (the
    // block count times the block size, 1024 without blocks) as one block. When the heap's
    // first block already has that size, it is kept as the only block and nothing is
    // allocated. A block that cannot be had leaves the heap empty.
    void init(int size);

    // `size` bytes from the current block, or from a new block when they do not fit in what
    // is left of it. A request above the block size ends the process (heap notice). A negative
    // size gives null, and so does a request of 0 bytes from a heap without blocks.
    void* alloc(int size);

    // Memory of a heap is returned only all at once.
    void free(void* address) { (void)address; }

    // Releases every block; the heap is empty (block size 0) until the next init.
    void free_all();

    int block_count() const { return blocks_.count(); }
    char* block(int index) const
    {
        return index >= 0 && index < blocks_.count() ? blocks_.data()[index] : nullptr;
    }
    int block_size() const { return block_size_; }
    int free_bytes() const { return free_; }
    int last_size() const { return last_; }
    char* base() const { return base_; }
    char* next() const { return next_; }

private:
    [[noreturn]] void heap_notice(int requested) const;
    bool append_block(char* block);

    char* base_ = nullptr;
    char* next_ = nullptr;
    Array<char*> blocks_;
    std::int32_t block_size_ = 0;
    std::int32_t free_ = 0;
    std::int32_t last_ = -1;
};

// The creation operator of HeapObject classes: `size` bytes from `heap` (a request it cannot
// serve ends the process with the box "out of heap space in new function"), or from the
// allocation wrappers without a heap (null when they fail).
void* create_in(std::size_t size, Heap* heap);

// The matching destruction operator: memory that came from the allocation wrappers is
// released, memory inside a Heap is left to the Heap. Null does nothing.
void destroy_heap_object(void* address);

// The heap of the object being created or destroyed, or null (between the operators and the
// constructor or destructor of HeapObject).
Heap* current_heap();

class HeapObject
{
public:
    HeapObject();
    virtual ~HeapObject();
    HeapObject(const HeapObject&) = delete;
    HeapObject& operator=(const HeapObject&) = delete;

    static void* operator new(std::size_t size) noexcept { return create_in(size, nullptr); }
    static void* operator new(std::size_t size, Heap* heap) noexcept { return create_in(size, heap); }
    static void operator delete(void* address) noexcept { destroy_heap_object(address); }
    // Used only when a constructor does not complete; the memory stays where it came from.
    static void operator delete(void* address, Heap* heap) noexcept
    {
        if (!heap)
            release(address);
    }
    static void* operator new(std::size_t, std::align_val_t) = delete;

    // The heap this object lives in, or null.
    Heap* heap() const { return heap_; }

private:
    Heap* heap_;
};
