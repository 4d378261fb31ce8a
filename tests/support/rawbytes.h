#pragma once
// Raw bytes for the small files tests write (glTF buffers, most often): values appended as
// they lie in memory (little endian here), and bytes as base64 for a data URI.
#include <initializer_list>
#include <string>

namespace quorv_test
{

template <class T> void append(std::string& bytes, std::initializer_list<T> values)
{
    for (T v : values)
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string base64(const std::string& bytes);

} // namespace quorv_test
