#pragma once
// PNG through libpng's simplified interface: 8-bit RGB, no text or time chunks, so the same
// pixels always give the same bytes.
#include <cstdint>
#include <string>
#include <vector>

struct RgbImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // rows top to bottom, 3 bytes a pixel
};

// The PNG bytes of the image; empty when libpng refuses it.
std::vector<std::uint8_t> encode_png(const RgbImage& image);

// The image the PNG bytes hold, as 8-bit RGB; false (and `message` says why) when they are
// not a PNG libpng can read.
bool decode_png(const std::vector<std::uint8_t>& bytes, RgbImage& image, std::string& message);
