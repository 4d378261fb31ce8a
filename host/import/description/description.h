#pragma once
// A scene file as a reader found it, before the host presents it: plain data in the file's
// own axes and length unit, every reference an index that the reader has checked. Both
// readers fill it (our glTF reader, and FBX and COLLADA through Assimp); one set of steps
// (importscene.h) turns it into the host's scene model, so skin building, axis conversion,
// scale baking and clip baking exist once.
//
// Conventions:
// - Matrices act on column vectors and are stored column by column (glTF's layout):
//   m[12], m[13], m[14] is the translation. Assimp's row-major matrices are transposed by
//   its reader.
// - Quaternions are (x, y, z, w), unit length.
// - Times are seconds of the file's own clock.
// - Every float is finite: a reader refuses a file whose numbers are not, naming the
//   accessor or node.
// - Nodes are listed parents first: nodes[i].parent < i.
//
// Skinning: a skinned vertex v of a mesh on node N with skin S is placed at
//     sum over its influences k of  weight_k * world(joint_k) * inverse_bind[joint_k] * v
// where world() is a node's world transform at the time asked for. This is glTF's rule, and
// Assimp's bone offset matrices follow it too. The mesh node's own transform does not enter
// it: where a format places the mesh with another matrix, the reader has folded that into
// the inverse bind matrices (COLLADA's bind_shape_matrix, FBX's cluster transforms).
// `bind_shape` tells how the host presents such a mesh at rest (see BindShape).
#include <cstdint>
#include <string>
#include <vector>

namespace source
{

struct Vec2
{
    float x = 0, y = 0;
};

struct Vec3
{
    float x = 0, y = 0, z = 0;
};

struct Quat
{
    float x = 0, y = 0, z = 0, w = 1;
};

struct Mat4
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

enum class Format
{
    gltf,
    fbx,
    collada,
};

// What the file says about its up axis.
enum class Up
{
    y,
    z,
    other, // X or a negative axis: presented as stored
};

// How the host places a skinned mesh at rest.
enum class BindShape
{
    // The vertices as stored, in the space the inverse bind matrices expect (glTF, whose
    // skinned mesh node's transform is ignored; COLLADA, whose bind shape Assimp folds in).
    as_stored,
    // The vertices through the mesh node's world transform at rest (FBX: the mesh is placed
    // by its node, and its clusters bind from there).
    mesh_node_world,
};

// How a node takes its parent's scale: FBX's inherit types (every other format: normal).
// Under `normal` a node's world transform is its parent's times its own. The other two keep
// the parent's scale out of the node's rotation, as Maya's joints do; see sourcepose.h for
// the arithmetic.
enum class Inherit : uint8_t
{
    normal,              // FBX RSrs (1)
    ignore_parent_scale, // FBX Rrs (2), Maya's segment scale compensation
    componentwise_scale, // FBX RrSs (0): the parent's scale applied along the child's own axes
};

struct Node
{
    std::string name; // need not be unique; may be empty
    int parent = -1;  // -1: a root of the file's scene
    // The rest local transform, both ways: `matrix` always; the parts always too (for a
    // matrix node, its decomposition), since a clip may animate one part and keep the others.
    Mat4 matrix;
    Vec3 translation;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    int mesh = -1; // index into Description::meshes
    int skin = -1; // index into Description::skins; only with a mesh
    Inherit inherit = Inherit::normal;
    // False where the file gives the node no name and `name` was made up by the reader
    // (glTF's "nodes[1]"): a mesh on it is then called by its mesh's own name.
    bool named = true;
};

// One triangle list of one material. Attributes have one entry per vertex; normals and
// texture coordinates may be empty (absent in the file).
struct Primitive
{
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    // Texture coordinates with the origin at the bottom left, as the host holds them (glTF's
    // v is flipped by its reader, after any texture transform).
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices; // three per triangle, each < positions.size()
    // Influences: `influences` (joint, weight) pairs per vertex, joints indexing the skin's
    // joint list; zero weights mean no influence. influences == 0: the primitive is unskinned.
    unsigned influences = 0;
    std::vector<uint16_t> joints;
    std::vector<float> weights;
    int material = -1; // the file's material index; -1: none
};

struct Mesh
{
    std::string name;
    std::vector<Primitive> primitives;
};

struct Skin
{
    std::string name;
    std::vector<int> joints;        // node indices, no repeats
    std::vector<Mat4> inverse_bind; // one per joint (identity where the file gives none)
    int skeleton = -1;              // the file's hint of the skeleton's root node, or -1
    // Binds the host makes itself (a scene of rigid parts and its props: rigidscene.h), taken
    // as given: the mesh is stored in world space at the moment of binding, the start of clip
    // `bind_clip` (the rest pose for -1), and each inverse bind matrix is the inverse of its
    // joint's world transform then. A file's own skins never are (a glTF skin is presented at
    // rest whatever its matrices say), and readers never set them.
    bool binds_given = false;
    int bind_clip = -1;
};

enum class Interpolation
{
    step,
    linear, // translation and scale linearly, rotation spherically
    cubic,  // glTF's Hermite spline: per key an in-tangent, a value and an out-tangent
};

enum class Path
{
    translation,
    rotation,
    scale,
};

// One animated part of one node.
struct Curve
{
    int node = -1;
    Path path = Path::translation;
    Interpolation interpolation = Interpolation::linear;
    std::vector<float> times; // seconds, not decreasing, at least one
    // Per key, width floats (3; 4 for a rotation, x y z w), or three such groups for a cubic
    // curve (in-tangent, value, out-tangent).
    std::vector<float> values;
};

struct Clip
{
    std::string name;
    std::vector<Curve> curves;
    // The clip's time span in the file's clock: start is where its time 0 lies (0 for glTF;
    // an FBX take may begin later), end at or after its last key.
    double start = 0;
    double end = 0;
    // Channels the reader left out because the files cannot hold them (morph target weights).
    uint32_t dropped_channels = 0;
};

// What the artist made that the files cannot hold, counted by the reader, so that an export can
// say in one line what it leaves out.
struct Dropped
{
    uint32_t textures = 0;       // the files hold a material index per face, no texture
    uint32_t morph_targets = 0;  // over every primitive
    uint32_t weight_curves = 0;  // morph target weight animations, over every clip
};

struct Description
{
    std::string path; // the file, as the user named it (for messages)
    Format format = Format::gltf;
    Up up = Up::y;
    double metres_per_unit = 1; // the file's declared length unit (glTF: metres)
    bool unit_declared = false; // false where the file says nothing (the host assumes metres)
    BindShape bind_shape = BindShape::as_stored;
    std::vector<Node> nodes;
    std::vector<Mesh> meshes;
    std::vector<Skin> skins;
    std::vector<Clip> clips;
    // What the reader left out or assumed, for the report ("morph targets ignored", ...).
    // A warning about one clip alone begins "clip 'NAME'", so that an export of the mesh file,
    // which holds no motion, can leave it unsaid.
    std::vector<std::string> notes;
    std::vector<std::string> warnings;
    Dropped dropped;
    // The files read besides the scene file itself (external buffers), as opened, for a build
    // system's dependency file.
    std::vector<std::string> inputs;
};

} // namespace source
