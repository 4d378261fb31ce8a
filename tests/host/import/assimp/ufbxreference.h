#pragma once
// The ufbx files of the shared data and the deformed meshes that ship beside them (OBJ, in the
// file's own unit and axes), with the helpers the reference tests share: reading a reference,
// the source's skinned vertices at a time, and the distance between two point sets whose
// vertex orders differ (Assimp splits and joins vertices; the exporter welds them).
#include "host/import/description/description.h"

#include <string>
#include <vector>

namespace ufbx_test
{

struct Frame
{
    const char* obj;  // beside the FBX
    const char* clip; // the take, by a part of its name
    double seconds;   // into the clip: its time 0 is the take's start
};

struct Reference
{
    const char* fbx; // under ufbx/ of the shared data
    std::vector<Frame> frames;
};

const std::vector<Reference>& references();

// The folder of the shared ufbx files, with a trailing slash; empty when the data is absent.
std::string ufbx_folder();
// The folder of a reference's FBX, with a trailing slash.
std::string beside(const Reference& reference);

std::vector<source::Vec3> obj_positions(const std::string& path);
// The farthest any point of one set lies from its nearest point of the other, both ways.
double set_distance(const std::vector<source::Vec3>& a, const std::vector<source::Vec3>& b);
// The diagonal of the points' box.
double diagonal(const std::vector<source::Vec3>& points);
// The clip whose name holds `part`, or -1.
int clip_named(const source::Description& d, const std::string& part);
// Every skinned vertex of the description `seconds` into clip `clip`.
std::vector<source::Vec3> skinned_vertices(const source::Description& d, int clip, double seconds);

} // namespace ufbx_test
