#pragma once
// One skinned scene node as the exporter writes it: vertices bound rigidly to bones,
// normals, texture coordinates, triangle indices with a material group per triangle, and the
// node's skeleton as a tree of BoneRecords.
//
// Ownership: the driver owns every ExportMesh (export_meshes); a mesh owns the BoneRecords
// listed in `bones`. vert_bones, root_bone and the links inside the records only refer to
// them, so destroying a mesh destroys each record exactly once, whatever the tree looks like.
//
// Vertex indices are 16-bit: a mesh holds at most max_export_vertices vertices after texture
// splitting (extract refuses a node that would need more).
#include "basic/alloc.h"
#include "basic/array.h"
#include "basic/simplearray.h"
#include "hostsdk/matrix3.h"
#include "hostsdk/point3.h"

#include <cstdint>

class ChunkStream;
class INode;
class Interface;
class TriObject;

constexpr int max_export_vertices = 65536;
// A chunk counts its direct sub-chunks in 16 bits.
constexpr int max_sub_chunks = 65535;

// A position in the local space of the vertex's bone; w is always 1.
struct ExportVert
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

// A texture coordinate, v already flipped (v = 1 - host v) once extraction is done.
struct ExportUV
{
    float u = 0.0f;
    float v = 0.0f;
};

// Vertex and face counts shown by the statistics dialog.
struct ExportStats
{
    int32_t vert_count = 0;
    int32_t face_count = 0;
};

class BoneRecord : public Allocated
{
public:
    // Stores the node and its bind transform (copied whole, flags included); no vertices, no links.
    BoneRecord(INode* bone_node, const Matrix3& bind);
    // Clears the node and the links; children are not destroyed with their parent.
    ~BoneRecord();
    BoneRecord(const BoneRecord&) = delete;
    BoneRecord& operator=(const BoneRecord&) = delete;

    // Links `child` under this bone, children kept in ascending byte order of their node
    // names (strcmp order); a child whose name equals an existing child's goes after it.
    void add_child_sorted(BoneRecord* child, const char* name);

    int32_t first_vert = 0; // index in verts of the bone's first vertex (set by prepare)
    int32_t vert_count = 0; // vertices attached to the bone (set by prepare)
    Matrix3 bind_tm;        // bind transform in world space, as the skin returned it
    INode* node = nullptr;  // the bone's scene node, not owned
    BoneRecord* parent = nullptr;
    BoneRecord* next_sibling = nullptr;
    BoneRecord* first_child = nullptr;
};

// The name of a bone's node as the tree and the file see it ("" for a node without one).
const char* bone_name(const BoneRecord& bone);

// Whether a bone's chunk, holding its own data chunk and one chunk per child bone, can count
// them; when not, says so through export_message. The mesh and the animation file nest alike.
bool children_fit_chunk(const BoneRecord& bone);

class ExportMesh : public Allocated
{
public:
    ExportMesh() = default;
    // free_bones, then every array's storage in reverse declaration order.
    ~ExportMesh();
    ExportMesh(const ExportMesh&) = delete;
    ExportMesh& operator=(const ExportMesh&) = delete;

    // Fills the record from the node's skin and triangle object (extract.cpp, skinbinding.cpp).
    // `before` receives the skin's vertex count and the host face count. Returns 0 when the
    // record was filled, 1 when it was not; every failure but "no skin on the node" says why
    // on the debugger output, naming the node.
    int extract(TriObject* tri, ExportStats& before, INode* node);

    // Appends the bones of the walk from `walk_node` down (skinbinding.cpp).
    int collect_bones(INode* walk_node, INode* mesh_node, class IPhysiqueExport* skin);

    // Replaces the triangle list by one stitched strip (strips.cpp). Returns 0, or 1 when the
    // generator gave no strip or memory ran out (the record is then unchanged).
    int make_strips();

    // Groups the vertices by bone, moves the normals to bone space, renumbers the indices and
    // links the bone tree (prepare.cpp). Returns 0, or 1 when memory ran out (unchanged).
    int prepare();

    // Writes chunk 1 and, with a root bone, chunk 6 into the stream's open chunk
    // (meshwriter.cpp). Returns 0, or 1 when nothing sound can be written (the grouped form
    // asked of a strip or of a record whose face groups do not match its triangles) or the
    // stream refused bytes.
    int write_mesh(ChunkStream& stream, uint8_t strips);
    // Writes the bone's chunk 7 and a chunk 6 per child into the stream's open chunk.
    int write_bone(ChunkStream& stream, BoneRecord* bone);

    // Writes the animation of the bone tree (the animation sampler's; writeanimation.cpp).
    int write_animation(ChunkStream& stream, Interface* host);
    // Writes the bone's key list chunk 7 and a chunk 8 per child bone (animsampler.cpp).
    int write_bone_animation(ChunkStream& stream, BoneRecord* bone, Interface* host);

    // Destroys every BoneRecord of `bones`; bones and vert_bones keep their storage, count 0.
    void free_bones();

    Array<ExportVert> verts;
    Array<Point3> normals;
    Array<ExportUV> uvs;
    SimpleArray<uint16_t> indices;
    SimpleArray<uint16_t> face_groups;
    int32_t grouped = 0;
    Array<BoneRecord*> vert_bones;
    Array<BoneRecord*> bones;
    BoneRecord* root_bone = nullptr;
};
