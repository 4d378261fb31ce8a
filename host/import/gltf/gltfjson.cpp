/*
 * Turns members of parsed JSON objects into checked C++ values and keeps the running count of
 * memory a scene may use. The typed readers go through member(), which tells an absent key from a
 * present one: absence gives the fallback, an empty result or a refusal, while a present value of
 * the wrong type ends in Source::fail, which throws. Callers therefore use a returned value
 * without testing it again. Objects and string views point into the parsed document, so it must
 * outlive them.
 */
#include "host/import/gltf/gltfjson.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gltf
{

void Source::fail(const std::string& what) const
{
    throw SceneError(path + ": " + what);
}

void Source::charge(uint64_t bytes, const std::string& what) const
{
    // Subtracting from max_bytes instead of adding to produced_ keeps a huge request from wrapping
    // past the test. produced_ grows only after this test has passed, so it does not exceed
    // max_bytes.
    if (bytes > max_bytes - produced_)
        fail(what + ": the scene's data grows past the input limit of " + std::to_string(max_bytes) +
             " bytes once read");
    // A scene whose files come to 3000 bytes may make 3000 * 16 + 67108864 = 67156864 bytes, or
    // max_bytes if that is less. Files have to be passed to take_in before the values made from
    // them are charged, or the allowance comes out too small.
    const uint64_t allowed = std::min(max_bytes, taken_in_ * kGrowth + kFloor);
    // The inner min stops the subtraction at 0, so that it cannot wrap around to a huge allowance.
    if (bytes > allowed - std::min(allowed, produced_))
        fail(what + ": the scene's data grows to more than " + std::to_string(allowed) +
             " bytes once read (" + std::to_string(kGrowth) + " times the " + std::to_string(taken_in_) +
             " bytes of its files, plus 64 MiB): no character needs as much");
    produced_ += bytes;
}

// %g keeps six significant digits, so the longest results, such as "-1.79769e+308", fit the 32
// characters with room to spare.
std::string number_text(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// Joins "meshes[0]" and "name" to "meshes[0].name"; an empty where, used for the root object,
// gives the bare key without a leading dot.
std::string member_name(const std::string& where, std::string_view key)
{
    std::string name = where;
    if (!name.empty())
        name += '.';
    name += key;
    return name;
}

// A key whose value is JSON null counts as present, so the typed readers refuse it instead of
// using their fallback.
std::optional<Element> member(Object object, std::string_view key)
{
    Element value;
    if (object.at_key(key).get(value) != simdjson::SUCCESS)
        return std::nullopt;
    return value;
}

std::optional<Object> object_member(const Source& source, Object object, std::string_view key,
                                    const std::string& where)
{
    const std::optional<Element> value = member(object, key);
    if (!value)
        return std::nullopt;
    Object result;
    if (value->get_object().get(result) != simdjson::SUCCESS)
        source.fail(member_name(where, key) + ": must be an object");
    return result;
}

std::vector<Object> object_array(const Source& source, Object object, std::string_view key,
                                 const std::string& where)
{
    std::vector<Object> result;
    const std::optional<Element> value = member(object, key);
    if (!value)
        return result;
    simdjson::dom::array array;
    if (value->get_array().get(array) != simdjson::SUCCESS)
        source.fail(member_name(where, key) + ": must be an array");
    // The entries are copied out as light handles because simdjson's DOM array reaches an entry
    // only by walking from its start.
    result.reserve(array.size());
    for (Element entry : array)
    {
        Object entry_object;
        // result.size() in the message is the index of the entry at hand, since one handle is
        // pushed for each entry before it.
        if (entry.get_object().get(entry_object) != simdjson::SUCCESS)
            source.fail(member_name(where, key) + "[" + std::to_string(result.size()) +
                        "]: must be an object");
        result.push_back(entry_object);
    }
    return result;
}

uint64_t uint_or(const Source& source, Object object, std::string_view key, uint64_t fallback,
                 const std::string& where)
{
    const std::optional<Element> value = member(object, key);
    if (!value)
        return fallback;
    // simdjson does not convert here: -1 and 3.0 are both refused, though 3.0 is a whole number.
    uint64_t result = 0;
    if (value->get_uint64().get(result) != simdjson::SUCCESS)
        source.fail(member_name(where, key) + ": must be a non-negative integer");
    return result;
}

uint64_t required_uint(const Source& source, Object object, std::string_view key, const std::string& where)
{
    // Presence is tested first, so the fallback 0 passed below cannot be mistaken for a value from
    // the file.
    if (!member(object, key))
        source.fail(where + ": has no " + std::string(key));
    return uint_or(source, object, key, 0, where);
}

int64_t index_or_none(const Source& source, Object object, std::string_view key, size_t count,
                      const char* list, const std::string& where)
{
    if (!member(object, key))
        return -1;
    // An index equal to count is already out of range: with 3 entries, 0 to 2 pass and 3 is
    // refused. With an empty list every index is refused, so a result of 0 or more can be used on
    // the list directly.
    const uint64_t index = uint_or(source, object, key, 0, where);
    if (index >= count)
        source.fail(member_name(where, key) + ": " + std::to_string(index) + " names no entry of '" + list +
                    "' (" + std::to_string(count) + " entries)");
    return int64_t(index);
}

size_t required_index(const Source& source, Object object, std::string_view key, size_t count,
                      const char* list, const std::string& where)
{
    if (!member(object, key))
        source.fail(where + ": has no " + std::string(key));
    return size_t(index_or_none(source, object, key, count, list, where));
}

double number_or(const Source& source, Object object, std::string_view key, double fallback,
                 const std::string& where)
{
    const std::optional<Element> value = member(object, key);
    if (!value)
        return fallback;
    // Integers are accepted too, as get_double converts them. The value is narrowed only for the
    // test: 1e39 is a fine double but becomes infinite as a float. The result keeps double
    // precision, and the fallback is not tested.
    double result = 0;
    if (value->get_double().get(result) != simdjson::SUCCESS || !std::isfinite(float(result)))
        source.fail(member_name(where, key) + ": must be a number that fits a 32-bit float");
    return result;
}

bool bool_or(const Source& source, Object object, std::string_view key, bool fallback,
             const std::string& where)
{
    const std::optional<Element> value = member(object, key);
    if (!value)
        return fallback;
    bool result = false;
    if (value->get_bool().get(result) != simdjson::SUCCESS)
        source.fail(member_name(where, key) + ": must be true or false");
    return result;
}

std::string_view string_or(const Source& source, Object object, std::string_view key,
                           std::string_view fallback, const std::string& where)
{
    const std::optional<Element> value = member(object, key);
    if (!value)
        return fallback;
    // The view refers to the document's own text, or to whatever fallback refers to; a caller that
    // keeps the string longer must copy it.
    std::string_view result;
    if (value->get_string().get(result) != simdjson::SUCCESS)
        source.fail(member_name(where, key) + ": must be a string");
    return result;
}

bool numbers(const Source& source, Object object, std::string_view key, float* out, size_t n,
             const std::string& where)
{
    // An absent member leaves out untouched, so a caller can fill it with defaults beforehand and
    // ignore the result.
    const std::optional<Element> value = member(object, key);
    if (!value)
        return false;
    const std::string name = member_name(where, key);
    simdjson::dom::array array;
    // The length is compared before anything is written, which keeps the loop below within the n
    // floats of out.
    if (value->get_array().get(array) != simdjson::SUCCESS || array.size() != n)
        source.fail(name + ": must be an array of " + std::to_string(n) + " numbers");
    size_t i = 0;
    for (Element entry : array)
    {
        double number = 0;
        if (entry.get_double().get(number) != simdjson::SUCCESS)
            source.fail(name + ": must be an array of " + std::to_string(n) + " numbers");
        const float narrowed = float(number);
        if (!std::isfinite(narrowed))
            source.fail(name + "[" + std::to_string(i) + "]: " + number_text(number) +
                        " does not fit a 32-bit float");
        out[i++] = narrowed;
    }
    return true;
}

std::vector<std::string_view> string_array(const Source& source, Object object, std::string_view key,
                                           const std::string& where)
{
    std::vector<std::string_view> result;
    const std::optional<Element> value = member(object, key);
    if (!value)
        return result;
    simdjson::dom::array array;
    if (value->get_array().get(array) != simdjson::SUCCESS)
        source.fail(member_name(where, key) + ": must be an array of strings");
    for (Element entry : array)
    {
        std::string_view text;
        if (entry.get_string().get(text) != simdjson::SUCCESS)
            source.fail(member_name(where, key) + ": must be an array of strings");
        result.push_back(text);
    }
    return result;
}

} // namespace gltf
