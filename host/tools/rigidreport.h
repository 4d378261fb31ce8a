#pragma once
// The rigid-skinning error: the written files bind each vertex to one bone, while the source
// blends several joints. For every source vertex of every exported skinned mesh, and at every
// moment measured (the bind pose, then each key of the exported clip), the distance between
//   - the vertex placed by the source's own linear blend skinning (source::Pose), in the
//     host's axes, and
//   - the vertex its weld chose in the mesh file, moved rigidly by its bone as the engine
//     moves it from the written files (pose.h: keys interpolated, translations linearly,
//     rotations by normalised lerp).
// A source vertex's counterpart is found by its host vertex's bone and offset: the exporter
// writes each vertex under its bone with exactly the host's bone-local offset, so the bits
// of the stored position identify it (texture splits repeat those bits and are equal).
//
// Times: key k of a bone holds sample k of the clip, at the sum of the durations before it
// (in seconds of the clip), while the engine plays it at its own millisecond time. The source
// is evaluated at the former; each bone of the files is read at the engine time where it
// shows that sample (between its keys in proportion), so no rounding of times enters.
#include "host/import/present/weldrecord.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class AnimFile;
class MeshFile;

// One measured moment: the bind pose (`bind`), or a key of the clip.
struct MeasuredTime
{
    bool bind = false;
    double seconds = 0; // into the clip (the source's clock from the clip's start)
};

struct VertexError
{
    size_t primitive = 0; // the description's primitive of the mesh
    size_t vertex = 0;    // its vertex
    std::string bone;     // the bone the weld bound it to
    double distance = 0;  // the worst over the times
    int time = 0;         // index into RigidReport::times
};

struct BoneError
{
    std::string bone;
    size_t vertices = 0;  // source vertices bound to it
    double distance = 0;  // the worst over its vertices and the times
    size_t primitive = 0; // where that was
    size_t vertex = 0;
    int time = 0;
};

struct MeshRigidError
{
    std::string name;               // the mesh node's name
    int file_mesh = -1;             // the mesh of the file it was found in; -1 none
    size_t vertices = 0;            // source vertices measured
    size_t unmatched = 0;           // source vertices whose counterpart the file does not hold
    // With --max-vertices or --simplify: what the simplifier did, and the source vertices whose
    // host vertex it removed (not measured: the file holds no counterpart of theirs).
    std::optional<SimplifiedMesh> simplified;
    size_t simplified_away = 0;
    double max = 0;                 // over vertices and times
    double mean = 0;                // over every vertex at every time
    std::vector<VertexError> worst; // the ten worst vertices, worst first
    std::vector<BoneError> bones;   // in the order the bones are first met
};

// What the key reduction of the clip cost (host/scene/keyreduce.h), beside the rigid error:
// the largest distance its keys put any vertex from the full bake, as the engine plays both.
struct KeyReductionCost
{
    bool reduced = false; // the keys were reduced; nothing else is set otherwise
    double asked = 0;     // --key-error in output units
    double max = 0;       // the bound the chosen keys keep every vertex within
    size_t kept = 0;      // bone keys presented
    size_t total = 0;     // of the full bake's
};

struct RigidReport
{
    double height = 0; // the bind pose's extent along Z (up), over every mesh of the file
    KeyReductionCost keys;
    std::vector<MeasuredTime> times;
    std::vector<MeshRigidError> meshes;
};

// Measures the export `mesh` (and `animation`; null for a mesh export, or when the source has
// no clip: the bind pose alone)
// against the source it was made from. Throws std::runtime_error when the record holds no
// description.
// `reduced_keys`: the animation's keys were reduced (host/scene/keyreduce.h), and every bone
// is read on its tree root's clock.
RigidReport measure_rigid_error(const SourceRecord& source, const MeshFile& mesh, const AnimFile* animation,
                                bool reduced_keys = false);

// The report as JSON, schema "quorv-report/1" (docs/json-reports.md).
nlohmann::ordered_json rigid_report_json(const RigidReport& report, const std::string& scene,
                                         const std::string& mesh_file, const std::string& animation_file);

// A few lines for a person: per mesh its max and mean, with their share of the height.
std::string rigid_report_summary(const RigidReport& report);
