#pragma once
// FBX's own records, read for the few properties Assimp 5.2 drops or folds wrongly: a take's
// start, a template's inherit type, a node's geometric transform, a skin's bind placement.
// Both encodings of the file:
//
//   binary  "Kaydara FBX Binary  \0\x1a\0", u32 version, then records; each record is
//           end offset, property count, property bytes (u32 each before version 7500, u64
//           from it), u8 name length, name, properties, nested records, and a record of
//           zeros ending the nested list. A property is a type byte and its value: Y C I F
//           D L scalars, S R a u32 length and bytes, f d l i b an array (u32 count,
//           encoding 0 plain or 1 zlib, u32 stored length, bytes).
//   ASCII   "Name: value, value, ... { nested }" lines, ';' comments, "*N { a: ... }" arrays.
//
// The input is a stranger's file: every length and offset is checked against what is left
// (never added up past the end), nesting and array sizes are bounded, and a file that breaks
// a rule is refused with SceneError ("FILE: the FBX records ...") rather than read in part.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fbx
{

struct Value
{
    enum class Kind
    {
        number,
        text,
        numbers, // an array (integers and booleans are held as numbers too)
    };
    Kind kind = Kind::number;
    double number = 0;
    int64_t integer = 0; // the exact value of an integer property (KTime, ids)
    std::string text;
    std::vector<double> numbers;
};

struct Record
{
    std::string name;
    std::vector<Value> values;
    std::vector<Record> children;

    // The first child of that name, or null.
    const Record* child(const char* name) const;
};

// Limits that keep what a file can ask for small: records (all levels) and array elements.
struct RecordLimits
{
    size_t records = size_t(1) << 22;
    size_t array_elements = size_t(1) << 26;
};

// Which records a caller wants, by their parent's name ("" at the top) and their own: the
// others are passed over whole, so that a file's curves and vertex data cost no memory.
using WantedRecord = bool (*)(const std::string& parent, const std::string& name);
inline bool every_record(const std::string&, const std::string&)
{
    return true;
}

// The top-level records of the file's bytes (binary or ASCII). Throws SceneError naming path.
std::vector<Record> parse_records(const char* bytes, size_t size, const std::string& path,
                                  const RecordLimits& limits = {}, WantedRecord wanted = every_record);

} // namespace fbx
