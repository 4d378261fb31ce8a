#pragma once
// Little-endian payload bytes gathered in a small buffer and handed to the chunk stream in
// large pieces: a mesh's vertex lists are hundreds of thousands of numbers, and each stream
// write walks every open chunk to keep its size up to date.
#include "basic/chunkstream.h"

#include <cstdint>
#include <cstring>

// `Size` bytes are gathered before each stream write; writers that recurse (the bone tree can
// be thousands of bones deep) take a small buffer, so the stack stays small.
template <int Size> class BasicPayloadWriter
{
public:
    explicit BasicPayloadWriter(ChunkStream& stream) : stream_(stream) {}
    ~BasicPayloadWriter() { flush(); }
    BasicPayloadWriter(const BasicPayloadWriter&) = delete;
    BasicPayloadWriter& operator=(const BasicPayloadWriter&) = delete;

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
    // count floats in a row: a record that fits the buffer takes one room check, not one a float.
    void f32s(const float* values, int32_t count)
    {
        if (4 * int64_t(count) > int64_t(sizeof buffer_))
        {
            for (int32_t i = 0; i < count; ++i)
                f32(values[i]);
            return;
        }
        uint8_t* at = room(4 * count);
        for (int32_t i = 0; i < count; ++i, at += 4)
        {
            uint32_t bits;
            std::memcpy(&bits, &values[i], 4);
            at[0] = uint8_t(bits);
            at[1] = uint8_t(bits >> 8);
            at[2] = uint8_t(bits >> 16);
            at[3] = uint8_t(bits >> 24);
        }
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
    uint8_t buffer_[Size];
    int32_t used_ = 0;
};

using PayloadWriter = BasicPayloadWriter<8192>;
