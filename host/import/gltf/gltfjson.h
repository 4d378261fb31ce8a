#pragma once
// The JSON side of a glTF document, on simdjson's DOM (its on-demand API reads forward only,
// and a glTF document is read in the order its references lead, not in the order of its text).
// Every reader here names what it reads ("accessors[3].count") so that a refusal says where
// the file is wrong, and throws SceneError ("PATH: WHERE: what is wrong").
#include "host/import/description/sceneerror.h"

#include <simdjson.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gltf
{

// The file being read, for messages, and the limits that hold for all of it.
class Source
{
public:
    Source(std::string path_, uint64_t max_bytes_) : path(std::move(path_)), max_bytes(max_bytes_) {}

    std::string path;
    uint64_t max_bytes = 0; // no buffer, file or decoded view may be larger

    [[noreturn]] void fail(const std::string& what) const;

    // Counts bytes the reader takes in or makes (external buffers, accessor values, decoded
    // views) against max_bytes for the whole scene, so that no small file can ask for unbounded
    // memory: an accessor without a view is all zeros however long, one accessor may be read by
    // many primitives, and many buffers may name one large file. Within max_bytes the values
    // made are held to kGrowth times the bytes of the files read plus kFloor: a real scene's
    // values are its stored bytes widened to 4 bytes each (at most 4 times), a decoded view a
    // few times its compressed bytes, while a 3 kB file whose accessors have no view could
    // otherwise ask for gigabytes of zeros.
    void charge(uint64_t bytes, const std::string& what) const;
    // Counts the bytes of a file read (the scene file, an external buffer).
    void take_in(uint64_t bytes) const { taken_in_ += bytes; }

    static constexpr uint64_t kGrowth = 16;
    static constexpr uint64_t kFloor = uint64_t(64) << 20;

private:
    mutable uint64_t produced_ = 0;
    mutable uint64_t taken_in_ = 0;
};

using Object = simdjson::dom::object;
using Element = simdjson::dom::element;

// A number as a message shows it: shortest form ("1e+39", "0.5").
std::string number_text(double value);

std::string member_name(const std::string& where, std::string_view key);

std::optional<Element> member(Object object, std::string_view key);

// An object member that must be an object when present.
std::optional<Object> object_member(const Source& source, Object object, std::string_view key,
                                    const std::string& where);

// The objects of an array member ([] when absent), for access by index in constant time.
std::vector<Object> object_array(const Source& source, Object object, std::string_view key,
                                 const std::string& where);

// A member that must be a non-negative integer; fallback when absent.
uint64_t uint_or(const Source& source, Object object, std::string_view key, uint64_t fallback,
                 const std::string& where);
uint64_t required_uint(const Source& source, Object object, std::string_view key, const std::string& where);

// A reference to entry of list `list` of `count` entries; -1 when absent and not required.
int64_t index_or_none(const Source& source, Object object, std::string_view key, size_t count,
                      const char* list, const std::string& where);
size_t required_index(const Source& source, Object object, std::string_view key, size_t count,
                      const char* list, const std::string& where);

// A number that is finite as a 32-bit float; fallback when absent.
double number_or(const Source& source, Object object, std::string_view key, double fallback,
                 const std::string& where);
bool bool_or(const Source& source, Object object, std::string_view key, bool fallback,
             const std::string& where);
std::string_view string_or(const Source& source, Object object, std::string_view key,
                           std::string_view fallback, const std::string& where);

// Exactly n finite numbers from an array member; false when the member is absent.
bool numbers(const Source& source, Object object, std::string_view key, float* out, size_t n,
             const std::string& where);

// The strings of an array member ([] when absent).
std::vector<std::string_view> string_array(const Source& source, Object object, std::string_view key,
                                           const std::string& where);

} // namespace gltf
