// Preparation: the vertices of each bone become one contiguous run (bones in `bones` order,
// vertices of a bone in extraction order), normals move into their bone's space, indices
// follow the vertices, and the bones are linked into a tree that mirrors the scene.
//
// The grouping is a counting sort: one pass finds each vertex's bone, one counts the vertices
// per bone, one places them; the order is exactly that of visiting every vertex once per
// bone. The tree is linked per parent with the children sorted once by name (ties by their
// place in `bones`), which gives the same tree as inserting them one by one with
// add_child_sorted, without its quadratic cost on a parent with many children.
//
// A vertex whose bone is not in `bones` (only a hand-built record can have one: extract
// refuses such vertices) is left out of the vertex lists; indices that refer to it become 0.
#include "basic/simplearray.h"
#include "hostsdk/inode.h"
#include "quorvexport/bonelookup.h"
#include "quorvexport/exportmesh.h"

#include <algorithm>
#include <cstring>

namespace
{

struct NamedBone
{
    const char* name;
    int32_t index;
};

// Which bone each vertex belongs to (its index in bones, or -1), and how many each bone gets;
// returns how many vertices have a bone.
int find_vertex_bones(const ExportMesh& record, const BoneLookup& by_record,
                      SimpleArray<int32_t>& vertex_bone, SimpleArray<int32_t>& next_slot,
                      SimpleArray<int32_t>& remap)
{
    int placed = 0;
    for (int j = 0; j < record.verts.count(); ++j)
    {
        const BoneRecord* bone = j < record.vert_bones.count() ? record.vert_bones.data()[j] : nullptr;
        const int b = by_record.find(bone);
        vertex_bone.data()[j] = b;
        remap.data()[j] = 0;
        if (b >= 0)
        {
            ++next_slot.data()[b];
            ++placed;
        }
    }
    return placed;
}

// Each bone's run of vertices, where its next vertex goes, and the rotation into its space.
void start_bone_runs(ExportMesh& record, SimpleArray<int32_t>& next_slot, Array<Matrix3>& to_bone_space)
{
    int first = 0;
    for (int b = 0; b < record.bones.count(); ++b)
    {
        BoneRecord* bone = record.bones.data()[b];
        const int count = next_slot.data()[b];
        next_slot.data()[b] = first;
        if (bone)
        {
            bone->first_vert = first;
            bone->vert_count = count;
            Matrix3 r = bone->bind_tm;
            r.NoTrans();
            r.Invert();
            to_bone_space.data()[b] = r;
        }
        first += count;
    }
}

// The vertices moved into their bone's run, normals into bone space, indices after them.
int regroup_vertices(ExportMesh& record, const SimpleArray<int32_t>& vertex_bone,
                     SimpleArray<int32_t>& next_slot, SimpleArray<int32_t>& remap,
                     const Array<Matrix3>& to_bone_space, int placed)
{
    const int vertex_count = record.verts.count();
    const bool have_normals = record.normals.count() >= vertex_count;
    const bool have_uvs = record.uvs.count() >= vertex_count;
    Array<ExportVert> new_verts;
    Array<Point3> new_normals;
    Array<ExportUV> new_uvs;
    SimpleArray<uint16_t> new_indices;
    if (new_verts.create(placed, false) != 0 || (have_normals && new_normals.create(placed, false) != 0) ||
        (have_uvs && new_uvs.create(placed, false) != 0) ||
        new_indices.create(record.indices.count(), false) != 0)
        return 1;
    for (int j = 0; j < vertex_count; ++j)
    {
        const int b = vertex_bone.data()[j];
        if (b < 0)
            continue;
        const int slot = next_slot.data()[b]++;
        remap.data()[j] = slot;
        new_verts.data()[slot] = record.verts.data()[j];
        new_verts.data()[slot].w = 1.0f;
        if (have_normals)
            new_normals.data()[slot] = to_bone_space.data()[b].VectorTransform(record.normals.data()[j]);
        if (have_uvs)
            new_uvs.data()[slot] = record.uvs.data()[j];
    }
    for (int k = 0; k < record.indices.count(); ++k)
    {
        const int old = record.indices.data()[k];
        new_indices.data()[k] = uint16_t(old < vertex_count ? remap.data()[old] : 0);
    }
    record.verts.assign(new_verts);
    record.normals.assign(new_normals);
    record.uvs.assign(new_uvs);
    record.indices.assign(new_indices);
    return 0;
}

// The bone tree. Every bone's parent bone is the first bone holding its node's parent.
int link_bone_tree(ExportMesh& record, const BoneLookup& by_node)
{
    Array<BoneRecord*>& bones = record.bones;
    const int bone_count = bones.count();
    SimpleArray<int32_t> parent_of;
    SimpleArray<int32_t> child_count;
    SimpleArray<NamedBone> children; // grouped by parent, then by name
    if (parent_of.create(bone_count, false) != 0 || child_count.create(bone_count + 1, false) != 0 ||
        children.create(bone_count, false) != 0)
        return 1;
    for (int b = 0; b < bone_count; ++b)
    {
        BoneRecord* bone = bones.data()[b];
        int parent = -1;
        if (bone)
        {
            bone->parent = bone->first_child = bone->next_sibling = nullptr;
            INode* parent_node = bone->node ? bone->node->GetParentNode() : nullptr;
            parent = by_node.find(parent_node);
        }
        parent_of.data()[b] = parent;
        if (parent >= 0)
            ++child_count.data()[parent];
    }
    int start = 0;
    for (int b = 0; b <= bone_count; ++b)
    {
        const int count = child_count.data()[b];
        child_count.data()[b] = start;
        start += count;
    }
    const int linked = start;
    {
        SimpleArray<int32_t> fill;
        if (fill.assign(child_count) != 0)
            return 1;
        for (int b = 0; b < bone_count; ++b)
        {
            const int parent = parent_of.data()[b];
            if (parent >= 0)
                children.data()[fill.data()[parent]++] = {bone_name(*bones.data()[b]), b};
        }
    }
    for (int a = 0; a < bone_count; ++a)
    {
        NamedBone* begin = children.data() + child_count.data()[a];
        NamedBone* end = children.data() + (a + 1 < bone_count ? child_count.data()[a + 1] : linked);
        if (begin == end)
            continue;
        std::sort(begin, end,
                  [](const NamedBone& x, const NamedBone& y)
                  {
                      const int order = std::strcmp(x.name, y.name);
                      return order != 0 ? order < 0 : x.index < y.index;
                  });
        BoneRecord* parent = bones.data()[a];
        BoneRecord* previous = nullptr;
        for (NamedBone* c = begin; c != end; ++c)
        {
            BoneRecord* child = bones.data()[c->index];
            child->parent = parent;
            if (previous)
                previous->next_sibling = child;
            else
                parent->first_child = child;
            previous = child;
        }
    }
    return 0;
}

} // namespace

int ExportMesh::prepare()
{
    const int vertex_count = verts.count();
    const int bone_count = bones.count();

    BoneLookup by_record;
    BoneLookup by_node;
    SimpleArray<int32_t> vertex_bone; // index in bones of each vertex's bone, or -1
    SimpleArray<int32_t> next_slot;   // per bone: where its next vertex goes
    SimpleArray<int32_t> remap;
    Array<Matrix3> to_bone_space;
    if (by_record.build(bones, BoneLookup::Key::record) != 0 ||
        by_node.build(bones, BoneLookup::Key::node) != 0 || vertex_bone.create(vertex_count, false) != 0 ||
        next_slot.create(bone_count, false) != 0 || remap.create(vertex_count, false) != 0 ||
        to_bone_space.create(bone_count, false) != 0)
        return 1;
    const int placed = find_vertex_bones(*this, by_record, vertex_bone, next_slot, remap);
    start_bone_runs(*this, next_slot, to_bone_space);
    if (regroup_vertices(*this, vertex_bone, next_slot, remap, to_bone_space, placed) != 0 ||
        link_bone_tree(*this, by_node) != 0)
        return 1;
    root_bone = bone_count > 0 ? bones.data()[0] : nullptr;
    return 0;
}
