#pragma once
// The sample character "walker": a jointed figure of boxes, its skin and its clips, as plain
// data ready to be written as glTF. Everything is computed without the maths library's
// transcendental functions, so that the same program gives the same bytes on every machine.
//
// Conventions are glTF's: metres, Y up, the figure faces +Z (its left side is +X),
// quaternions are (x, y, z, w), matrices are column-major, texture coordinates have their
// origin at the top left of the image.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace walker
{

// The joints, in the order of the skin: depth-first pre-order, so a parent always comes
// before its children. The value is the joint's index in the skin (what JOINTS_0 refers to).
enum JointIndex : int
{
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    RightUpperArm,
    RightLowerArm,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    joint_count
};

// A joint of the skeleton. The rest pose is the bind pose: every joint is only translated
// from its parent (no rotation, no scale), so its bind matrix is a pure translation.
struct Joint
{
    const char* name;
    int parent; // index into joints(), -1 for the root
    std::array<float, 3> translation;
};

// Indexed by JointIndex.
std::span<const Joint> joints();

// The inverse bind matrix of every joint, 16 floats each, column-major.
std::vector<float> inverse_bind_matrices();

// One primitive of the body mesh: all the boxes of one material. Vertices are not shared
// between faces (flat normals, one texture rectangle per face); four influences per
// vertex, unused ones joint 0 with weight 0.
struct Primitive
{
    std::string material;
    std::vector<float> positions;            // 3 per vertex
    std::vector<float> normals;              // 3 per vertex
    std::vector<float> uvs;                  // 2 per vertex
    std::vector<std::uint8_t> joint_indices; // 4 per vertex
    std::vector<float> weights;              // 4 per vertex
    std::vector<std::uint16_t> indices;      // 3 per triangle, counter-clockwise seen from outside

    std::size_t vertex_count() const { return positions.size() / 3; }
};

// "Cloth" first, then "Skin": the material index of a primitive is its index here.
std::vector<Primitive> build_primitives();

// One animated property of one joint over a clip's key times.
struct Channel
{
    int joint;
    std::string path; // "rotation" (4 floats per key) or "translation" (3 floats per key)
    std::vector<float> values;
};

struct Clip
{
    std::string name;
    std::string interpolation; // "LINEAR" or "STEP", for every channel of the clip
    std::vector<float> times;  // seconds, shared by every channel
    std::vector<Channel> channels;
};

// "Walk" first, then "Idle".
std::vector<Clip> build_clips();

} // namespace walker
