/*
 * Loads a mesh or animation file and words what was found in it. load_written_file throws
 * UnreadableFile when it cannot get the bytes or tell the kind; otherwise it hands them to the
 * reader for that kind and keeps the reader's status, so bad contents are reported in the
 * WrittenFile and not thrown. not_of_kind and describe_problem make messages from that result,
 * while the key span functions measure an animation tree and word its length.
 */
#include "host/tools/writtenfile.h"

#include "host/import/description/inputfile.h"
#include "host/import/present/cliplength.h"

#include <algorithm>
#include <cctype>
#include <cmath>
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
    // A dot before the last slash belongs to a folder: "out.d/mesh" has no extension, while
    // "out.d/MESH.VN3" gives "vn3".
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
    // The size test covers the reads of bytes 12 and 13 below. On false, kind is left as the
    // caller set it.
    if (bytes.size() < 16 || bytes[4] != 0 || bytes[5] != 0)
        return false;
    // Low byte first: 10 followed by 0 is id 10.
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

double key_span_seconds(const AnimFile& file, int tree)
{
    const AnimFileTree& owner = file.tree(tree);
    if (owner.bone_count <= 0)
        return 0;
    const AnimFileBone& root = file.bone(owner.first_bone);
    double seconds = 0;
    // Adds the durations of the tree's first bone, leaving out the last key's, as no key follows
    // it. Durations 0.5, 0.5 and 0.25 give 1 second; a bone with one key or none gives 0.
    for (int k = 0; k + 1 < root.key_count; ++k)
        seconds += double(file.key(root, k).duration);
    return seconds;
}

std::string key_span_text(double seconds)
{
    // Float durations summed: a baked range lands within a small part of a step of the grid.
    const double steps = seconds * 30.0;
    // Within a thousandth of a whole step of 1/30 second, the span is worded as a range: 0.5
    // seconds is 15 steps. 0.51 is 15.3 steps and is worded as a length. The upper bound keeps
    // llround within its range.
    if (std::isfinite(steps) && std::fabs(steps - std::round(steps)) < 1e-3 && std::fabs(steps) < 1e15)
        return exported_range_text(std::llround(steps));
    return length_seconds_text(seconds);
}

const char* kind_name(FileKind kind)
{
    return kind == FileKind::mesh ? "mesh" : "animation";
}

const char* a_kind_name(FileKind kind)
{
    return kind == FileKind::mesh ? "a mesh file" : "an animation file";
}

std::string not_of_kind(const WrittenFile& file, FileKind wanted)
{
    const std::string head = file.path + ": not " + a_kind_name(wanted);
    const FileKind other = wanted == FileKind::mesh ? FileKind::animation : FileKind::mesh;
    // The wrong kind is named before any problem in the contents, and the first kept problem is
    // given only when the kind is not in question.
    if (file.kind != wanted || file.other_kind_inside)
        return head + " (" + a_kind_name(other) + " inside)";
    if (file.problems().kept_count() > 0)
        return head + ": " + describe_problem(file.problems().at(0));
    return head;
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
    // Worded as export words a scene it cannot read: the file first, then what is wrong.
    std::error_code error;
    // The error_code form does not throw filesystem_error on failure, so callers get
    // UnreadableFile with this function's wording.
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        throw UnreadableFile(path + ": no such file");
    if (std::filesystem::is_directory(status))
        throw UnreadableFile(path + ": is a folder, not a file");
    // Without blocking, and only a regular file: a FIFO named as a written file would wait forever.
    const InputFile in(path);
    // The path was found just above, so "no such file" from here would contradict that and is
    // reworded.
    if (!in.valid())
        throw UnreadableFile(path + ": " +
                             (in.why() == "no such file" ? "cannot be opened for reading" : in.why()));
    if (in.size() == 0)
        throw UnreadableFile(path + ": the file is empty");
    // Must come before the buffer is allocated and before the size is narrowed to 32 bits for the
    // readers.
    if (in.size() > UINT32_MAX)
        throw UnreadableFile(path + ": larger than the 4 GiB a chunk size can describe");
    std::vector<std::uint8_t> bytes(static_cast<size_t>(in.size()));
    if (!in.read_whole(bytes.data()))
        throw UnreadableFile(path + ": cannot be read");

    WrittenFile file;
    file.path = path;
    file.size = bytes.size();
    const std::string extension = lower_extension(path);
    // The extension decides before the contents do; the first chunk is consulted only when the
    // name says neither.
    if (extension == "vn3")
        file.kind = FileKind::mesh;
    else if (extension == "vna")
        file.kind = FileKind::animation;
    else if (!sniff_kind(bytes, file.kind))
        throw UnreadableFile(path + ": neither a mesh file (.vn3) nor an animation file (.vna)");

    const auto size = static_cast<std::uint32_t>(bytes.size());
    if (file.kind == FileKind::mesh)
    {
        // Only the reader that matches file.kind is made, so test kind before using mesh or
        // animation.
        file.mesh = std::make_unique<MeshFile>();
        file.status = file.mesh->read(bytes.data(), size);
    }
    else
    {
        file.animation = std::make_unique<AnimFile>();
        file.status = file.animation->read(bytes.data(), size);
    }
    // Looks for the other kind only after the reader has failed. An animation named .vn3 goes to
    // the mesh reader; if that finds it unreadable and the first chunk is 8 or 10, the flag is set
    // and not_of_kind can say what is inside.
    FileKind inside = file.kind;
    file.other_kind_inside =
        file.status == MeshFile::unreadable && sniff_kind(bytes, inside) && inside != file.kind;
    return file;
}
