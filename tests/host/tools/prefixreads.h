#pragma once
// The truncation check both file readers take: every prefix of a file in a buffer of exactly
// its length (the sanitizers see one byte past it), as it is and with the root's size cut to
// fit, so the walk goes inside. No prefix may read as the whole file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace tools_test
{

// File is a reader with read(const void*, uint32_t) and a `read_whole` result.
template <class File> void expect_no_prefix_read_whole(const std::string& whole)
{
    for (std::size_t length = 0; length < whole.size(); ++length)
        for (bool fit_root : {false, true})
        {
            std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[length ? length : 1]);
            std::memcpy(block.get(), whole.data(), length);
            if (fit_root && length >= 4)
                for (int i = 0; i < 4; ++i)
                    block[i] = std::uint8_t(length >> (8 * i));
            File file;
            EXPECT_NE(file.read(block.get(), std::uint32_t(length)), File::read_whole) << length;
        }
}

} // namespace tools_test
