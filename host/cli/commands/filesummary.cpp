#include "host/cli/commands/filesummary.h"

#include "host/import/present/cliplength.h"
#include "host/tools/writtenfile.h"
#include "vornak/chunktree.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// The chunks each summary descends into, as the file readers of vornak/ name them.
bool is_mesh_container(uint16_t id)
{
    return id == 0 || id == 1 || id == 6;
}

bool is_animation_container(uint16_t id)
{
    return id == 0 || id == 8;
}

// The file's chunk tree, laid out by the walk the file readers use; false unless the sub-chunks
// of every chunk it descends into fill it exactly, under a root chunk 0. The walk's other
// findings (a header's count of sub-chunks, bytes after the root chunk) do not hinder counting.
bool lay_out(ChunkTree& tree, const uint8_t* block, size_t size, bool (*is_container)(uint16_t))
{
    FileProblems problems;
    if (size > UINT32_MAX || build_file_tree(tree, block, uint32_t(size), is_container, 0, problems) != 0)
        return false;
    std::vector<uint64_t> filled(size_t(tree.count()), 0);
    for (int i = 1; i < tree.count(); ++i)
        filled[size_t(tree.at(i).parent)] += tree.at(i).size;
    for (int i = 0; i < tree.count(); ++i)
        if (is_container(tree.at(i).id) && filled[size_t(i)] != tree.at(i).payload_size())
            return false;
    return true;
}

// The int32 count that opens a payload; -1 when the payload is too short for it. Little-endian
// files on a little-endian machine.
int64_t leading_count(const uint8_t* block, const ChunkNode& c)
{
    if (c.payload_size() < 4)
        return -1;
    int32_t count = 0;
    std::memcpy(&count, block + c.payload_offset(), 4);
    return count;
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

// Bone chunks count at any depth of a bone tree; the tree's parents come before their children.
std::optional<MeshFileSummary> summarise_mesh(const uint8_t* block, size_t size)
{
    ChunkTree tree;
    if (!lay_out(tree, block, size, &is_mesh_container))
        return std::nullopt;
    MeshFileSummary s;
    std::vector<bool> in_bone_tree(size_t(tree.count()), false);
    for (int i = 1; i < tree.count(); ++i)
    {
        const ChunkNode& c = tree.at(i);
        const ChunkNode& parent = tree.at(c.parent);
        if (c.id == 6 && (c.parent == 0 || (parent.id == 6 && in_bone_tree[size_t(c.parent)])))
        {
            in_bone_tree[size_t(i)] = true;
            ++s.bones;
        }
        if (c.id == 1 && c.parent == 0)
            ++s.meshes;
        if (parent.id != 1 || parent.parent != 0)
            continue;
        const int64_t count = leading_count(block, c);
        if (c.id == 2 && count > 0)
            s.vertices += count;
        if (c.id == 5 && count > 0)
            s.triangles += count / 3;
    }
    return s;
}

std::optional<AnimationFileSummary> summarise_animation(const uint8_t* block, size_t size)
{
    ChunkTree tree;
    if (!lay_out(tree, block, size, &is_animation_container))
        return std::nullopt;
    AnimationFileSummary s;
    for (int i = 1; i < tree.count(); ++i)
    {
        const ChunkNode& c = tree.at(i);
        if (c.id == 8)
        {
            ++s.bones;
            s.bone_trees += c.parent == 0;
        }
        const int64_t count = leading_count(block, c);
        if (c.id == 7 && c.parent != 0 && count > 0)
            s.keys += count;
    }
    return s;
}

} // namespace

std::optional<MeshFileSummary> summarise_mesh_file(const std::string& bytes)
{
    return summarise_mesh(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::optional<AnimationFileSummary> summarise_animation_file(const std::string& bytes)
{
    return summarise_animation(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The file is mapped, not read: only the pages holding the headers and counts are brought in,
// so a large file just written is not read back whole.
std::string describe_written_file(const std::string& path, bool animation)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    const size_t size = fd >= 0 && fstat(fd, &info) == 0 && info.st_size > 0 ? size_t(info.st_size) : 0;
    void* mapped = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    if (fd >= 0)
        close(fd);
    const auto* block = mapped != MAP_FAILED ? static_cast<const uint8_t*>(mapped) : nullptr;

    std::string text = counted(static_cast<int64_t>(size), "byte", "bytes");
    if (!block)
        return text;
    if (animation)
    {
        if (auto s = summarise_animation(block, size))
            text += ": " + counted(s->bones, "bone", "bones") + ", " + counted(s->keys, "key", "keys");
    }
    else if (auto s = summarise_mesh(block, size))
    {
        text += ": " + counted(s->meshes, "mesh", "meshes") + ", " +
                counted(s->vertices, "vertex", "vertices") + ", " +
                counted(s->triangles, "triangle", "triangles") + ", " + counted(s->bones, "bone", "bones");
    }
    munmap(mapped, size);
    return text;
}

std::string describe_clip_length(const std::string& path, const std::string& clip, double source_seconds,
                                 long long exported_steps)
{
    std::string text = "clip '" + clip + "': " + source_length_text(source_seconds) + ", exported as " +
                       exported_range_text(exported_steps);
    try
    {
        const WrittenFile file = load_written_file(path);
        if (file.animation && file.status != AnimFile::unreadable && file.animation->tree_count() > 0)
            text += "; " + engine_length_text(file.animation->engine_duration(0, true),
                                              file.animation->engine_duration(0, false));
    }
    catch (const UnreadableFile&)
    {
    }
    return text;
}
