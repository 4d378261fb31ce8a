#pragma once
// Little-endian payload bytes gathered in a small buffer and handed to the chunk stream in
// large pieces: a mesh's vertex lists are hundreds of thousands of numbers, and each stream
// write walks every open chunk to keep its size up to date.
#include "basic/chunkstream.h"

#include <cstdint>
#include <cstring>

class PayloadWriter
{
public:
    explicit PayloadWriter(ChunkStream& stream) : stream_(stream) {}
    ~PayloadWriter() { flush(); }
    PayloadWriter(const PayloadWriter&) = delete;
    PayloadWriter& operator=(const PayloadWriter&) = delete;

    void u16(uint16_t value)
    {
        uint8_t* at = room(2);
        at[0] = uint8_t(value);
        at[1] = uint8_t(value >> 8);
    }
    void u32(uint32_t value)
    {
        uint8_t* at = room(4);
        at[0] = uint8_t(value);
        at[1] = uint8_t(value >> 8);
        at[2] = uint8_t(value >> 16);
        at[3] = uint8_t(value >> 24);
    }
    void i32(int32_t value) { u32(uint32_t(value)); }
    void f32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        u32(bits);
    }
    void bytes(const void* data, int32_t length)
    {
        flush();
        if (length > 0)
            stream_.write(data, length);
    }

    // Hands what is gathered to the stream; call before beginning or ending a chunk.
    void flush()
    {
        if (used_ > 0)
            stream_.write(buffer_, used_);
        used_ = 0;
    }

private:
    uint8_t* room(int32_t n)
    {
        if (used_ + n > int32_t(sizeof buffer_))
            flush();
        uint8_t* at = buffer_ + used_;
        used_ += n;
        return at;
    }

    ChunkStream& stream_;
    uint8_t buffer_[8192];
    int32_t used_ = 0;
};
