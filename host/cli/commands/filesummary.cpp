#include "host/cli/commands/filesummary.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

struct Chunk
{
    size_t start; // the header's position
    size_t end;   // just after the chunk
    uint16_t id;
};

// The bytes a summary reads: a string in memory, or a file read a window at a time where the
// headers and counts are, so that a large file just written is not read back whole, while the
// headers of a many-boned file, a few bytes apart, do not cost a read each.
class Bytes
{
public:
    explicit Bytes(const std::string& text) : text_(&text), size_(text.size()) {}
    Bytes(int fd, size_t size) : fd_(fd), size_(size) {}
    size_t size() const { return size_; }
    // False when the n bytes at at cannot be had.
    bool read(size_t at, void* out, size_t n) const
    {
        if (at > size_ || n > size_ - at)
            return false;
        if (text_)
        {
            std::memcpy(out, text_->data() + at, n);
            return true;
        }
        if (n > window_size)
            return pread(fd_, out, n, off_t(at)) == ssize_t(n);
        if (at < window_start_ || at + n > window_start_ + window_filled_)
        {
            const ssize_t got = pread(fd_, window_, std::min(window_size, size_ - at), off_t(at));
            window_start_ = at;
            window_filled_ = got > 0 ? size_t(got) : 0;
            if (window_filled_ < n)
                return false;
        }
        std::memcpy(out, window_ + (at - window_start_), n);
        return true;
    }

private:
    static constexpr size_t window_size = 16384;
    const std::string* text_ = nullptr;
    int fd_ = -1;
    size_t size_;
    mutable char window_[window_size];
    mutable size_t window_start_ = 0;
    mutable size_t window_filled_ = 0;
};

// Little-endian files on a little-endian machine; 0 where the bytes cannot be read, which no
// well-formed header holds.
uint32_t u32(const Bytes& b, size_t at)
{
    uint32_t v = 0;
    return b.read(at, &v, 4) ? v : 0;
}

uint16_t u16(const Bytes& b, size_t at)
{
    uint16_t v = 0;
    return b.read(at, &v, 2) ? v : 0;
}

std::optional<Chunk> chunk_at(const Bytes& b, size_t at, size_t limit)
{
    if (limit < at || limit - at < 8)
        return std::nullopt;
    const uint32_t size = u32(b, at);
    if (size < 8 || size > limit - at)
        return std::nullopt;
    return Chunk{at, at + size, u16(b, at + 4)};
}

// Calls visit for every direct sub-chunk; false when one does not fit its parent.
bool for_each_child(const Bytes& b, const Chunk& parent, const std::function<bool(const Chunk&)>& visit)
{
    size_t at = parent.start + 8;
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
int64_t leading_count(const Bytes& b, const Chunk& c)
{
    if (c.end - c.start < 12)
        return -1;
    return static_cast<int32_t>(u32(b, c.start + 8));
}

std::optional<Chunk> root_chunk(const Bytes& bytes)
{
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

std::optional<MeshFileSummary> summarise_mesh(const Bytes& bytes)
{
    std::optional<Chunk> root = root_chunk(bytes);
    if (!root)
        return std::nullopt;
    MeshFileSummary s;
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
                                                           if (part.id == 5 && count > 0)
                                                               s.triangles += count / 3;
                                                           return true;
                                                       });
                             });
    return ok ? std::optional<MeshFileSummary>(s) : std::nullopt;
}

std::optional<AnimationFileSummary> summarise_animation(const Bytes& bytes)
{
    std::optional<Chunk> root = root_chunk(bytes);
    if (!root)
        return std::nullopt;
    AnimationFileSummary s;
    std::function<bool(const Chunk&)> bone = [&](const Chunk& c)
    {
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
                                 if (c.id == 8)
                                     ++s.bone_trees;
                                 return c.id == 8 ? bone(c) : true;
                             });
    return ok ? std::optional<AnimationFileSummary>(s) : std::nullopt;
}

} // namespace

std::optional<MeshFileSummary> summarise_mesh_file(const std::string& bytes)
{
    return summarise_mesh(Bytes(bytes));
}

std::optional<AnimationFileSummary> summarise_animation_file(const std::string& bytes)
{
    return summarise_animation(Bytes(bytes));
}

std::string describe_written_file(const std::string& path, bool animation)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    const size_t size = fd >= 0 && fstat(fd, &info) == 0 && info.st_size > 0 ? size_t(info.st_size) : 0;
    const Bytes bytes(fd, size);

    std::string text = counted(static_cast<int64_t>(size), "byte", "bytes");
    if (animation)
    {
        if (auto s = summarise_animation(bytes))
            text += ": " + counted(s->bones, "bone", "bones") + ", " + counted(s->keys, "key", "keys");
    }
    else if (auto s = summarise_mesh(bytes))
    {
        text += ": " + counted(s->meshes, "mesh", "meshes") + ", " +
                counted(s->vertices, "vertex", "vertices") + ", " +
                counted(s->triangles, "triangle", "triangles") + ", " + counted(s->bones, "bone", "bones");
    }
    if (fd >= 0)
        close(fd);
    return text;
}
