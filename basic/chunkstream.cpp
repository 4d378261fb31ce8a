#include "basic/chunkstream.h"

#include "basic/alloc.h"
#include "platform/debugoutput.h"

#include <cstring>

namespace
{

void put_u32(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

uint32_t get_u32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void put_u16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t get_u16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

} // namespace

ChunkStream::~ChunkStream()
{
    close();
}

int ChunkStream::open(int32_t initial_size, int32_t growth)
{
    close();
    // A step of 0 could never make room and a negative one would shrink the buffer.
    if (initial_size <= 0 || growth <= 0)
        return 1;
    buffer_ = static_cast<uint8_t*>(allocate(initial_size));
    if (!buffer_)
        return 1;
    used_ = 0;
    capacity_ = initial_size;
    free_ = initial_size;
    growth_ = growth;
    open_chunks_.init(5, 5);
    failed_ = false;
    return 0;
}

void ChunkStream::close()
{
    release(buffer_);
    buffer_ = nullptr;
    used_ = capacity_ = free_ = growth_ = 0;
    open_chunks_.clear();
}

bool ChunkStream::make_room(int32_t bytes)
{
    if (!buffer_)
        return false;
    // Linear growth, one step at a time, as many steps as the request needs.
    while (free_ < bytes)
    {
        if (capacity_ > INT32_MAX - growth_)
            return false;
        uint8_t* grown = static_cast<uint8_t*>(allocate(capacity_ + growth_));
        if (!grown)
            return false;
        std::memcpy(grown, buffer_, static_cast<size_t>(used_));
        release(buffer_);
        buffer_ = grown;
        capacity_ += growth_;
        free_ += growth_;
    }
    return true;
}

void ChunkStream::add_to_open_sizes(int32_t bytes)
{
    for (int i = 0; i < open_chunks_.count(); ++i)
    {
        uint8_t* header = buffer_ + open_chunks_.at(i);
        put_u32(header, get_u32(header) + static_cast<uint32_t>(bytes));
    }
}

int ChunkStream::chunk_begin(uint32_t identifier)
{
    if (!make_room(8))
    {
        failed_ = buffer_ != nullptr;
        return 1;
    }
    if (open_chunks_.count() > 0)
    {
        uint8_t* parent = buffer_ + open_chunks_.at(open_chunks_.count() - 1);
        put_u16(parent + 6, static_cast<uint16_t>(get_u16(parent + 6) + 1));
    }
    open_chunks_.add(used_);
    uint8_t* header = buffer_ + used_;
    put_u32(header, 0);
    put_u16(header + 4, static_cast<uint16_t>(identifier));
    put_u16(header + 6, 0);
    used_ += 8;
    free_ -= 8;
    add_to_open_sizes(8);
    return 0;
}

void ChunkStream::chunk_end()
{
    if (open_chunks_.count() == 0)
    {
        platform::output_debug_string("Extra chunk_end!!");
        return;
    }
    int32_t innermost = 0;
    open_chunks_.take_last(innermost);
}

int ChunkStream::write(const void* data, int32_t length)
{
    if (!data || length <= 0)
        return 1;
    if (!make_room(length))
    {
        failed_ = buffer_ != nullptr;
        return 1;
    }
    std::memcpy(buffer_ + used_, data, static_cast<size_t>(length));
    used_ += length;
    free_ -= length;
    add_to_open_sizes(length);
    return 0;
}
