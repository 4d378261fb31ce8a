#pragma once
// A written mesh or animation file loaded for the tools: its bytes read whole, its kind told
// by its name (.vn3, .vna) or else by its first chunk, and read by the engine-side reader of
// that kind. Nothing here prints; the commands decide what the user sees.
#include "vornak/animfile.h"
#include "vornak/meshfile.h"

#include <memory>
#include <stdexcept>
#include <string>

enum class FileKind
{
    mesh,
    animation,
};

// The file cannot be read at all (missing, too large, of no kind): one line naming it.
class UnreadableFile : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct WrittenFile
{
    std::string path;
    FileKind kind = FileKind::mesh;
    std::uint64_t size = 0;
    // The reader's status: 0 read whole, 1 read with problems, 2 not a file of its kind.
    int status = 0;
    std::unique_ptr<MeshFile> mesh;      // kind mesh
    std::unique_ptr<AnimFile> animation; // kind animation
    // Not readable as its name's kind, but its first chunk is the other kind's (an animation
    // file named .vn3).
    bool other_kind_inside = false;
    const FileProblems& problems() const { return mesh ? mesh->problems() : animation->problems(); }
};

// Loads and reads the file. Throws UnreadableFile when it cannot be opened or read, is larger
// than the 4 GiB the format's sizes can describe, or is of neither kind.
WrittenFile load_written_file(const std::string& path);

// "offset 28 (0x1c), chunk 2: what is wrong"; without a chunk, "offset 28 (0x1c): ...".
std::string describe_problem(const FileProblem& problem);

const char* kind_name(FileKind kind); // "mesh", "animation"
const char* a_kind_name(FileKind kind); // "a mesh file", "an animation file"

// Why `file` cannot serve as a file of kind `wanted`: "walk.vn3: not a mesh file (an animation
// file inside)", or the reader's first finding.
std::string not_of_kind(const WrittenFile& file, FileKind wanted);

// How long a tree's keys run as written: the root's key durations up to its last key, in
// seconds (the exported range, when the keys were baked on the 30 Hz grid); 0 without keys.
double key_span_seconds(const AnimFile& file, int tree);
// "30 steps of 1/30 s (1 s)" when the span is whole grid steps, else "1.013 s".
std::string key_span_text(double seconds);
