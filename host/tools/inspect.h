#pragma once
// `quorv inspect`: what a written file holds, as text for a person or as JSON (schema
// "quorv-inspect/1", docs/json-reports.md).
//
// For a mesh file, per mesh: the counts (vertices, triangles, bones, texture-split vertices:
// those that repeat the bone, position and normal of an earlier vertex and so exist only for
// their texture coordinates), the bone tree in file order, the vertex runs no bone of the
// tree owns, and the bounding box of the bind pose rebuilt from the file. For an animation
// file, per bone tree: its shape, the key count of each bone and the length the engine gives
// it, looping and one-shot. The reader's findings close the report.
#include "host/tools/toolresult.h"
#include "host/tools/writtenfile.h"

#include <string>
#include <utility>
#include <vector>

struct InspectOptions
{
    bool json = false;
    bool bones_only = false; // the bone order alone (mesh file), the tree shape alone (animation)
};

std::string inspect_report(const WrittenFile& file, const InspectOptions& options);

// Loads the file and makes its report. Each finding becomes an error line naming its offset
// and chunk; the status is 4 when there are findings, 2 when the file is unreadable or not
// of its kind (then the text report is left out; the JSON report is still made).
ToolResult run_inspect(const std::string& path, const InspectOptions& options);

// Vertices of the mesh that repeat an earlier vertex's bone, position and normal, bit for bit.
int texture_split_vertices(const MeshFile& file, const MeshFileMesh& mesh);

// First and last vertex of each run that no bone of the mesh's tree owns.
std::vector<std::pair<int, int>> unowned_vertex_runs(const MeshFile& file, const MeshFileMesh& mesh);
