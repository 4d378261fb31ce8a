#include "host/tools/writtenfile.h"

#include "host/import/description/inputfile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace
{

std::string lower_extension(const std::string& path)
{
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// A file named neither .vn3 nor .vna is told by the first chunk inside its root: the mesh
// file starts with a mesh (1) or bone (6), the animation file with a bone tree (8) or boxes (10).
bool sniff_kind(const std::vector<std::uint8_t>& bytes, FileKind& kind)
{
    if (bytes.size() < 16 || bytes[4] != 0 || bytes[5] != 0)
        return false;
    const unsigned id = bytes[12] | unsigned(bytes[13]) << 8;
    if (id == 1 || id == 6)
        kind = FileKind::mesh;
    else if (id == 8 || id == 10)
        kind = FileKind::animation;
    else
        return false;
    return true;
}

} // namespace

const char* kind_name(FileKind kind)
{
    return kind == FileKind::mesh ? "mesh" : "animation";
}

std::string describe_problem(const FileProblem& problem)
{
    char place[64];
    if (problem.chunk >= 0)
        std::snprintf(place, sizeof place, "offset %u (0x%x), chunk %d: ", problem.offset, problem.offset,
                      problem.chunk);
    else
        std::snprintf(place, sizeof place, "offset %u (0x%x): ", problem.offset, problem.offset);
    return place + std::string(problem.text);
}

WrittenFile load_written_file(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw UnreadableFile(path + ": a folder, not a file");
    // Without blocking, and only a regular file: a FIFO named as a written file would wait forever.
    const InputFile in(path);
    if (!in.valid())
        throw UnreadableFile(path + ": " + (in.why() == "no such file" ? "cannot be opened" : in.why()));
    if (in.size() > UINT32_MAX)
        throw UnreadableFile(path + ": larger than the 4 GiB a chunk size can describe");
    std::vector<std::uint8_t> bytes(static_cast<size_t>(in.size()));
    if (!bytes.empty() && !in.read_whole(bytes.data()))
        throw UnreadableFile(path + ": cannot be read");

    WrittenFile file;
    file.path = path;
    file.size = bytes.size();
    const std::string extension = lower_extension(path);
    if (extension == "vn3")
        file.kind = FileKind::mesh;
    else if (extension == "vna")
        file.kind = FileKind::animation;
    else if (!sniff_kind(bytes, file.kind))
        throw UnreadableFile(path + ": neither a mesh file (.vn3) nor an animation file (.vna)");

    const auto size = static_cast<std::uint32_t>(bytes.size());
    if (file.kind == FileKind::mesh)
    {
        file.mesh = std::make_unique<MeshFile>();
        file.status = file.mesh->read(bytes.data(), size);
    }
    else
    {
        file.animation = std::make_unique<AnimFile>();
        file.status = file.animation->read(bytes.data(), size);
    }
    return file;
}
