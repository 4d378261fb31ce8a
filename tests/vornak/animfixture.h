#pragma once
// Animation files built in tests: chunks with their headers computed from their contents,
// key lists and box lists from plain numbers, a user-interface driver that answers every
// box with one button, and the debugger output collected.
#include "platform/debugoutput.h"
#include "platform/messagebox.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace anim_test
{

using Bytes = std::vector<std::uint8_t>;

inline void put_u32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void put_f32(Bytes& out, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    put_u32(out, v);
}

// Bytes from a text of hexadecimal pairs ("0C 00 00 00").
inline Bytes hex(const char* text)
{
    Bytes out;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair)
        out.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
    return out;
}

// A chunk holding a payload, or sub-chunks (their count goes into the header).
inline Bytes chunk(std::uint16_t id, const Bytes& payload, std::uint16_t subs = 0)
{
    Bytes out;
    put_u32(out, static_cast<std::uint32_t>(payload.size() + 8));
    out.push_back(static_cast<std::uint8_t>(id));
    out.push_back(static_cast<std::uint8_t>(id >> 8));
    out.push_back(static_cast<std::uint8_t>(subs));
    out.push_back(static_cast<std::uint8_t>(subs >> 8));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline Bytes parent(std::uint16_t id, std::initializer_list<Bytes> subs)
{
    Bytes contents;
    for (const Bytes& sub : subs)
        contents.insert(contents.end(), sub.begin(), sub.end());
    return chunk(id, contents, static_cast<std::uint16_t>(subs.size()));
}

// A key list: one record per duration, rotation (0, 0, 0, 1), translation (k, 0, 0) and the
// fourth translation value equal to the rotation's x, as the exporter writes it.
inline Bytes key_list(std::initializer_list<float> durations)
{
    Bytes payload;
    put_u32(payload, static_cast<std::uint32_t>(durations.size()));
    int k = 0;
    for (float d : durations)
    {
        for (float f : {d, 0.0f, 0.0f, 0.0f, 1.0f, float(k), 0.0f, 0.0f, 0.0f})
            put_f32(payload, f);
        ++k;
    }
    return chunk(7, payload);
}

inline Bytes bone(const Bytes& keys, std::initializer_list<Bytes> children = {})
{
    Bytes contents = keys;
    for (const Bytes& child : children)
        contents.insert(contents.end(), child.begin(), child.end());
    return chunk(8, contents, static_cast<std::uint16_t>(children.size() + 1));
}

// A box list: each box is position x, y, z then size x, y, z.
inline Bytes box_list(std::initializer_list<std::vector<float>> boxes)
{
    Bytes payload;
    put_u32(payload, static_cast<std::uint32_t>(boxes.size()));
    for (const auto& box : boxes)
        for (float f : box)
            put_f32(payload, f);
    return chunk(10, payload);
}

// An exact-size heap copy, so the address sanitizer sees a read one byte past the end.
inline std::unique_ptr<std::uint8_t[]> exact_copy(const Bytes& bytes, std::size_t size)
{
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size]);
    if (size)
        std::memcpy(block.get(), bytes.data(), size);
    return block;
}

// Answers every box with one button and keeps what was shown; collects the debugger output.
class AnswerBoxes : public platform::UiDriver
{
public:
    struct Box
    {
        std::string caption;
        std::string text;
    };

    explicit AnswerBoxes(int answer) : answer(answer)
    {
        previous_ = platform::set_ui_driver(this);
        platform::set_debug_sink(&AnswerBoxes::collect, this);
    }
    ~AnswerBoxes() override
    {
        platform::set_ui_driver(previous_);
        platform::set_debug_sink(nullptr, nullptr);
    }

    int message_box(platform::WindowHandle, const char* text, const char* caption, unsigned) override
    {
        shown.push_back({caption ? caption : "", text ? text : ""});
        return answer;
    }

    int answer;
    std::vector<Box> shown;
    std::string debug_output;

private:
    static void collect(const char* text, void* context)
    {
        static_cast<AnswerBoxes*>(context)->debug_output += text;
    }

    platform::UiDriver* previous_ = nullptr;
};

} // namespace anim_test
