/*
 * Counts what a written mesh or animation file holds by walking its nested chunks, and puts the
 * counts into one line of text. A chunk opens with an eight-byte header, whose first four bytes
 * give its size, header included, and whose next two give its id. The root is checked first; then
 * for_each_child hands each direct sub-chunk to a visitor, which goes down into the ids it counts.
 * One chunk that does not fit its parent voids the whole summary, and the text then gives the byte
 * count alone.
 */
#include "host/cli/filesummary.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace
{

// Offsets into the file's bytes. chunk_at makes one only when at least 8 bytes lie between start
// and end, so the header can be read without a further check.
struct Chunk
{
    size_t start; // the header's position
    size_t end;   // just after the chunk
    uint16_t id;
};

// The caller makes sure that four bytes are there. Copying with memcpy allows any offset, aligned
// or not.
uint32_t u32(const std::string& b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v; // little-endian files on a little-endian machine
}

uint16_t u16(const std::string& b, size_t at)
{
    uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

std::optional<Chunk> chunk_at(const std::string& b, size_t at, size_t limit)
{
    // The order matters: with limit below at, the unsigned subtraction would wrap to a huge value.
    if (limit < at || limit - at < 8)
        return std::nullopt;
    const uint32_t size = u32(b, at);
    // A size below 8 would end inside its own header, and a zero would keep the walk in place for
    // ever. Comparing with the room left avoids a sum: at 20 with limit 50, a size of 30 fits and
    // 31 does not.
    if (size < 8 || size > limit - at)
        return std::nullopt;
    return Chunk{at, at + size, u16(b, at + 4)};
}

// Calls visit for every direct sub-chunk; false when one does not fit its parent.
bool for_each_child(const std::string& b, const Chunk& parent, const std::function<bool(const Chunk&)>& visit)
{
    size_t at = parent.start + 8;
    // The children have to fill the parent exactly; one to seven bytes left over are too few for a
    // header and fail the walk.
    while (at < parent.end)
    {
        std::optional<Chunk> child = chunk_at(b, at, parent.end);
        if (!child || !visit(*child))
            return false;
        at = child->end;
    }
    return true;
}

// The int32 count that opens a payload; -1 when the payload is too short for it.
int64_t leading_count(const std::string& b, const Chunk& c)
{
    if (c.end - c.start < 12)
        return -1;
    // Read as signed, so a stored 0xFFFFFFFF becomes -1 and the callers, which add only counts
    // above zero, pass it over.
    return static_cast<int32_t>(u32(b, c.start + 8));
}

std::optional<Chunk> root_chunk(const std::string& bytes)
{
    // The root may end before the file does; bytes after it are not looked at.
    std::optional<Chunk> root = chunk_at(bytes, 0, bytes.size());
    if (!root || root->id != 0)
        return std::nullopt;
    return root;
}

std::string with_thousands(uintmax_t value)
{
    std::string digits = std::to_string(value), text;
    for (size_t i = 0; i < digits.size(); ++i)
    {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one before
        // the 2 and one before the 5, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

std::string counted(int64_t n, const char* one, const char* many)
{
    return with_thousands(static_cast<uintmax_t>(n)) + " " + (n == 1 ? one : many);
}

} // namespace

std::optional<MeshFileSummary> summarise_mesh_file(const std::string& bytes)
{
    std::optional<Chunk> root = root_chunk(bytes);
    if (!root)
        return std::nullopt;
    MeshFileSummary s;
    // A std::function rather than auto, so that the lambda can call itself for nested bones; the
    // recursion goes as deep as the bones are nested.
    std::function<bool(const Chunk&)> bone = [&](const Chunk& c)
    {
        if (c.id != 6)
            return true;
        ++s.bones;
        return for_each_child(bytes, c, bone);
    };
    bool ok = for_each_child(bytes, *root,
                             [&](const Chunk& c)
                             {
                                 if (c.id == 6)
                                     return bone(c);
                                 if (c.id != 1)
                                     return true;
                                 ++s.meshes;
                                 return for_each_child(bytes, c,
                                                       [&](const Chunk& part)
                                                       {
                                                           const int64_t count = leading_count(bytes, part);
                                                           if (part.id == 2 && count > 0)
                                                               s.vertices += count;
                                                           // Three entries make one triangle, so a count of 36
                                                           // adds 12.
                                                           if (part.id == 5 && count > 0)
                                                               s.triangles += count / 3;
                                                           // A payload too short for its count adds nothing but
                                                           // does not fail the file.
                                                           return true;
                                                       });
                             });
    return ok ? std::optional<MeshFileSummary>(s) : std::nullopt;
}

std::optional<AnimationFileSummary> summarise_animation_file(const std::string& bytes)
{
    std::optional<Chunk> root = root_chunk(bytes);
    if (!root)
        return std::nullopt;
    AnimationFileSummary s;
    std::function<bool(const Chunk&)> bone = [&](const Chunk& c)
    {
        // Keys are counted only inside a bone chunk, since the walk from the root enters no other
        // id.
        if (c.id == 7)
        {
            const int64_t count = leading_count(bytes, c);
            if (count > 0)
                s.keys += count;
            return true;
        }
        if (c.id != 8)
            return true;
        ++s.bones;
        return for_each_child(bytes, c, bone);
    };
    bool ok = for_each_child(bytes, *root,
                             [&](const Chunk& c)
                             {
                                 // Only bones directly under the root start a tree; nested ones
                                 // raise the bone count alone.
                                 if (c.id == 8)
                                     ++s.bone_trees;
                                 return c.id == 8 ? bone(c) : true;
                             });
    return ok ? std::optional<AnimationFileSummary>(s) : std::nullopt;
}

std::string describe_written_file(const std::string& path, bool animation)
{
    // Read in one piece: the file was just written, and copying it through a string stream
    // cost as much as a tenth of a big animation export.
    std::string bytes;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The file is opened at its end, so the position is its size; -1 marks one that did not open.
    const std::streamoff size = in ? std::streamoff(in.tellg()) : std::streamoff(-1);
    if (size > 0)
    {
        bytes.resize(size_t(size));
        in.seekg(0);
        // A short read is dropped whole, so the text says "0 bytes" and no part of a file is
        // summarised.
        if (!in.read(bytes.data(), size))
            bytes.clear();
    }

    std::string text = counted(static_cast<int64_t>(bytes.size()), "byte", "bytes");
    if (animation)
    {
        if (auto s = summarise_animation_file(bytes))
            text += ": " + counted(s->bones, "bone", "bones") + ", " + counted(s->keys, "key", "keys");
    }
    else if (auto s = summarise_mesh_file(bytes))
    {
        text += ": " + counted(s->meshes, "mesh", "meshes") + ", " +
                counted(s->vertices, "vertex", "vertices") + ", " +
                counted(s->triangles, "triangle", "triangles") + ", " + counted(s->bones, "bone", "bones");
    }
    return text;
}
