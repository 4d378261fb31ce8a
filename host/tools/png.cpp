/*
 * Converts between an RgbImage and PNG bytes in memory. Both directions describe the image in a
 * zeroed png_image, and a path that fails frees it before returning, with an empty result or with
 * libpng's message.
 */
#include "host/tools/png.h"

#include <png.h>

#include <cstring>

std::vector<std::uint8_t> encode_png(const RgbImage& image)
{
    png_image description;
    std::memset(&description, 0, sizeof description);
    description.version = PNG_IMAGE_VERSION;
    description.width = static_cast<png_uint_32>(image.width);
    description.height = static_cast<png_uint_32>(image.height);
    description.format = PNG_FORMAT_RGB;
    // Rows are packed without padding, so pixels must hold width * height * 3 bytes.
    const png_int_32 stride = image.width * 3;
    // First the size, then the bytes: libpng writes nothing past the room it was given.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&description, nullptr, &size, 0, image.pixels.data(), stride, nullptr))
    {
        png_image_free(&description);
        return {};
    }
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&description, bytes.data(), &size, 0, image.pixels.data(), stride,
                                   nullptr))
    {
        png_image_free(&description);
        return {};
    }
    bytes.resize(size);
    return bytes;
}

bool decode_png(const std::vector<std::uint8_t>& bytes, RgbImage& image, std::string& message)
{
    png_image description;
    std::memset(&description, 0, sizeof description);
    description.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&description, bytes.data(), bytes.size()))
    {
        message = description.message;
        png_image_free(&description);
        return false;
    }
    // Set only now because reading the header fills in the file's own format. This asks for
    // conversion to RGB, and PNG_IMAGE_SIZE below depends on it.
    description.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(description.width);
    image.height = static_cast<int>(description.height);
    // With a null background libpng composites transparent pixels onto what the buffer already
    // holds, so the zero fill turns them black.
    image.pixels.assign(PNG_IMAGE_SIZE(description), 0);
    if (!png_image_finish_read(&description, nullptr, image.pixels.data(), 0, nullptr))
    {
        message = description.message;
        png_image_free(&description);
        return false;
    }
    return true;
}
