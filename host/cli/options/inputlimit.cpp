/*
 * Refuses scene files over a size limit, and turns the text of a byte-count option into a number,
 * throwing CommandError in both cases.
 */
#include "host/cli/options/inputlimit.h"

#include "host/cli/exitcodes.h"

#include <cctype>
#include <sys/stat.h>

void check_input_size(const std::string& scene, uint64_t limit)
{
    struct stat info;
    // In this order a zero limit costs no stat call, and st_mode is read only once stat has filled
    // info. Only regular files go on, since st_size does not measure a pipe or a device.
    if (limit == 0 || ::stat(scene.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size > limit)
        throw CommandError(exit_scene, scene + ": " + std::to_string(size) +
                                           " bytes is past the input size limit of " + std::to_string(limit) +
                                           " bytes (--max-input-size BYTES raises it)");
}

uint64_t parse_byte_count(const std::string& option, const std::string& value)
{
    uint64_t count = 0;
    size_t at = 0;
    for (; at < value.size() && std::isdigit(static_cast<unsigned char>(value[at])); ++at)
    {
        const uint64_t digit = static_cast<uint64_t>(value[at] - '0');
        // Tested before the multiplication, which would wrap: 18446744073709551615 passes, and one
        // more is refused.
        if (count > (UINT64_MAX - digit) / 10)
            throw CommandError(exit_usage, option + " " + value + ": too large");
        count = count * 10 + digit;
    }
    int shift = 0;
    // A suffix counts only as the single last character: 2G gives 2 << 30, or 2147483648, while
    // 12KB stops at the K and is refused.
    if (at + 1 == value.size())
        switch (std::toupper(static_cast<unsigned char>(value[at++])))
        {
        case 'K':
            shift = 10;
            break;
        case 'M':
            shift = 20;
            break;
        case 'G':
            shift = 30;
            break;
        default:
            at = 0;
        }
    if (at == 0 || at != value.size())
        throw CommandError(exit_usage,
                           option + " " + value + ": expected a number of bytes (or with K, M or G)");
    if (shift && count > (UINT64_MAX >> shift))
        throw CommandError(exit_usage, option + " " + value + ": too large");
    return count << shift;
}
