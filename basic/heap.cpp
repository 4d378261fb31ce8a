#include "basic/heap.h"

#include "platform/crt.h"
#include "platform/messagebox.h"
#include "platform/process.h"

#include <cstring>

namespace
{

constinit Heap* g_current_heap = nullptr;

// Exit code of every end the system itself asks for.
constexpr int abort_exit_code = 3;

[[noreturn]] void abort_with_box(const char* text, const char* caption)
{
    platform::message_box(nullptr, text, caption, platform::mb::ok);
    platform::exit_process_now(abort_exit_code);
}

// The decimal text of `number` as the String conversions write it, added to `text`.
void append_decimal(char* text, std::size_t size, int number)
{
    char digits[40];
    std::strncat(text, platform::win_itoa(number, digits, 10), size - std::strlen(text) - 1);
}

} // namespace

Heap::~Heap()
{
    free_all();
}

bool Heap::append_block(char* block)
{
    if (blocks_.capacity() == 0 && blocks_.init(initial_block_slots, -1) != 0)
        return false;
    return blocks_.add(block) >= 0;
}

void Heap::init(int size)
{
    std::int64_t wanted = size;
    if (size == -1)
        wanted = blocks_.count() > 0 ? static_cast<std::int64_t>(blocks_.count()) * block_size_ : 1024;

    if (blocks_.count() > 0 && blocks_.data()[0] && wanted == block_size_)
    {
        for (int i = 1; i < blocks_.count(); ++i)
            release(blocks_.data()[i]);
        blocks_.reset();
        blocks_.add(blocks_.data()[0]);
        base_ = next_ = blocks_.data()[0];
        free_ = block_size_;
        last_ = -1;
        return;
    }

    free_all();
    // A size the header of a block cannot record (or a negative one) gets no block: the heap
    // stays empty and its first request shows the notice.
    if (wanted < 0 || wanted > 0x7FFFFFFF - static_cast<std::int64_t>(alloc_header_size))
        return;
    char* block = static_cast<char*>(allocate(static_cast<std::size_t>(wanted)));
    if (!block)
        return;
    if (!append_block(block))
    {
        release(block);
        return;
    }
    base_ = next_ = block;
    free_ = block_size_ = static_cast<std::int32_t>(wanted);
    last_ = -1;
}

void* Heap::alloc(int size)
{
    if (size < 0)
        return nullptr;
    if (size > block_size_)
        heap_notice(size);
    if (free_ < size)
    {
        char* block = static_cast<char*>(allocate(static_cast<std::size_t>(block_size_)));
        if (!block)
            heap_notice(size);
        if (!append_block(block))
        {
            release(block);
            heap_notice(size);
        }
        base_ = next_ = block;
        free_ = block_size_;
    }
    char* address = next_;
    if (address)
        next_ += size;
    free_ -= size;
    last_ = size;
    return address;
}

void Heap::free_all()
{
    for (int i = 0; i < blocks_.count(); ++i)
    {
        release(blocks_.data()[i]);
        blocks_.data()[i] = nullptr;
    }
    blocks_.reset();
    base_ = next_ = nullptr;
    free_ = 0;
    block_size_ = 0;
    last_ = -1;
}

void Heap::heap_notice(int requested) const
{
    // Built in place without the allocation wrappers: when memory has run out, even a
    // String's record could not be had, and the notice must still say what happened.
    char text[160] = "Aborting due to a heap shortage!\nBase size: ";
    append_decimal(text, sizeof text, block_size_);
    std::strncat(text, "\nFree size: ", sizeof text - std::strlen(text) - 1);
    append_decimal(text, sizeof text, free_);
    std::strncat(text, "\nRequested size: ", sizeof text - std::strlen(text) - 1);
    append_decimal(text, sizeof text, requested);
    abort_with_box(text, "Heap Notice!!");
}

void* create_in(std::size_t size, Heap* heap)
{
    if (heap)
    {
        void* address = size <= 0x7FFFFFFF ? heap->alloc(static_cast<int>(size)) : nullptr;
        if (!address)
            abort_with_box("out of heap space in new function", "Aborting");
        g_current_heap = heap;
        return address;
    }
    void* address = allocate(size);
    if (!address)
        return nullptr;
    g_current_heap = nullptr;
    return address;
}

void destroy_heap_object(void* address)
{
    if (!address)
        return;
    if (!g_current_heap)
        release(address);
    g_current_heap = nullptr;
}

Heap* current_heap()
{
    return g_current_heap;
}

HeapObject::HeapObject() : heap_(g_current_heap)
{
    g_current_heap = nullptr;
}

HeapObject::~HeapObject()
{
    g_current_heap = heap_;
}
