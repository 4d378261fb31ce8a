// A run of floats written at once is the same bytes as the floats written one by one, whether
// the run fits the writer's buffer or not.
#include "quorvexport/payloadwriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

template <int Size> std::string bytes_of(const std::vector<float>& values, bool as_run)
{
    ChunkStream stream;
    EXPECT_EQ(stream.open(64, 64), 0);
    stream.chunk_begin(7);
    {
        BasicPayloadWriter<Size> out(stream);
        out.i32(int32_t(values.size()));
        if (as_run)
            out.f32s(values.data(), int32_t(values.size()));
        else
            for (float v : values)
                out.f32(v);
    }
    stream.chunk_end();
    return std::string(reinterpret_cast<const char*>(stream.data()), size_t(stream.size()));
}

} // namespace

TEST(PayloadWriter, ARunOfFloatsIsTheFloatsOneByOne)
{
    const std::vector<float> record = {0.033333335f, -0.0f, 1.0f, -2.5e-38f, 0.70710677f,
                                       1e30f,        -7.0f, 3.0f, -0.0f};
    // A buffer with room for the run, one the run fills past its middle, and one smaller than it.
    EXPECT_EQ(bytes_of<64>(record, true), bytes_of<64>(record, false));
    EXPECT_EQ(bytes_of<40>(record, true), bytes_of<40>(record, false));
    EXPECT_EQ(bytes_of<16>(record, true), bytes_of<16>(record, false));
    const std::string bytes = bytes_of<16>(record, true);
    ASSERT_EQ(bytes.size(), 8u + 4u + 36u);
    // Little-endian: 1.0f is 00 00 80 3f.
    EXPECT_EQ(bytes.substr(8 + 4 + 8, 4), std::string("\x00\x00\x80\x3f", 4));
}
