#include "basic/chunkreader.h"

namespace
{

uint32_t get_u32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

} // namespace

uint32_t ChunkReader::chunk_size(uint32_t position) const
{
    return get_u32(block_ + position);
}

int ChunkReader::open(const void* block, uint32_t size)
{
    block_ = nullptr;
    block_size_ = 0;
    has_current_ = false;
    enclosing_.init(5, 5);
    if (!block || size == 0)
        return 1;
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    if (size < 8)
        return 1;
    uint32_t top = get_u32(bytes);
    if (top < 8 || top > size)
        return 1;
    block_ = bytes;
    block_size_ = size;
    current_ = 0;
    cursor_ = 8;
    has_current_ = true;
    return 0;
}

bool ChunkReader::enter()
{
    if (!block_ || !has_current_)
        return false;
    uint32_t end = current_ + chunk_size(current_); // validated when the chunk was entered
    // Room for a header, then a size that fits what is left of the parent: compared as
    // remaining lengths so nothing can overflow.
    if (cursor_ >= end || end - cursor_ < 8)
        return false;
    uint32_t size = chunk_size(cursor_);
    if (size < 8 || size > end - cursor_)
        return false;
    enclosing_.add(current_);
    current_ = cursor_;
    cursor_ = current_ + 8;
    return true;
}

bool ChunkReader::leave()
{
    if (!block_ || enclosing_.count() == 0)
        return false;
    cursor_ = current_ + chunk_size(current_);
    uint32_t parent = 0;
    enclosing_.take_last(parent);
    current_ = parent;
    return true;
}

uint16_t ChunkReader::id() const
{
    if (!block_ || !has_current_)
        return 0;
    return static_cast<uint16_t>(block_[current_ + 4] | block_[current_ + 5] << 8);
}

const uint8_t* ChunkReader::data() const
{
    if (!block_ || !has_current_)
        return nullptr;
    return block_ + current_ + 8;
}

uint32_t ChunkReader::data_size() const
{
    if (!block_ || !has_current_)
        return 0;
    return chunk_size(current_) - 8;
}
