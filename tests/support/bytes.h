#pragma once
// Expected file bytes built by hand: little-endian fields written one by one, as a reader of
// a layout table lists them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace quorv_test
{

class Bytes
{
public:
    Bytes& i32(int32_t v) { return u32(uint32_t(v)); }
    Bytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            text_.push_back(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& u16(uint16_t v)
    {
        text_.push_back(char(v & 0xFF));
        text_.push_back(char(v >> 8));
        return *this;
    }
    Bytes& f32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return u32(bits);
    }
    Bytes& text(const char* s, size_t n)
    {
        text_.append(s, n);
        return *this;
    }
    // A chunk header: total size, id, direct sub-chunk count.
    Bytes& header(uint32_t size, uint16_t id, uint16_t count) { return u32(size).u16(id).u16(count); }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

} // namespace quorv_test
