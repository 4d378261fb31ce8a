/*
 * Encodes bytes as base64, three at a time into four digits, with '=' filling out a short last
 * group.
 */
#include "support/rawbytes.h"

namespace quorv_test
{

std::string base64(const std::string& bytes)
{
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        // The unsigned cast stops bytes above 127 from sign-extending over the other bits.
        unsigned chunk = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            chunk |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            chunk |= unsigned(static_cast<unsigned char>(bytes[i + 2]));
        out += digits[(chunk >> 18) & 63];
        out += digits[(chunk >> 12) & 63];
        // A single byte "M" gives "TQ==".
        out += i + 1 < bytes.size() ? digits[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[chunk & 63] : '=';
    }
    return out;
}

} // namespace quorv_test
