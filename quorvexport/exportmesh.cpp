/*
 * Manages a mesh's bone records: their links, their names and their destruction. The tree runs
 * through first_child and next_sibling, but freeing walks the bones array and never the tree.
 * Sorting and messages read names through bone_name, so a missing node or name counts as an empty
 * string.
 */
#include "quorvexport/exportmesh.h"

#include "quorvexport/exportmessage.h"

#include "hostsdk/inode.h"

#include <cstring>

BoneRecord::BoneRecord(INode* bone_node, const Matrix3& bind) : bind_tm(bind), node(bone_node) {}

BoneRecord::~BoneRecord()
{
    node = nullptr;
    parent = nullptr;
    next_sibling = nullptr;
    first_child = nullptr;
}

const char* bone_name(const BoneRecord& bone)
{
    const char* name = bone.node ? bone.node->GetName() : nullptr;
    return name ? name : "";
}

bool children_fit_chunk(const BoneRecord& bone)
{
    int children = 0;
    for (const BoneRecord* child = bone.first_child; child; child = child->next_sibling)
        ++children;
    // One sub-chunk is the bone's own data, so 65534 children pass and 65535 do not.
    if (children <= max_sub_chunks - 1)
        return true;
    export_message("bone \"%s\" has %d child bones; at most %d fit the file", bone_name(bone), children,
                   max_sub_chunks - 1);
    return false;
}

void BoneRecord::add_child_sorted(BoneRecord* child, const char* name)
{
    if (!name)
        name = "";
    // The child must arrive with a null next_sibling, since the first-child branch leaves that
    // link as it is.
    child->parent = this;
    if (!first_child)
    {
        first_child = child;
        return;
    }
    if (std::strcmp(name, bone_name(*first_child)) < 0)
    {
        child->next_sibling = first_child;
        first_child = child;
        return;
    }
    BoneRecord* r = first_child;
    // Stops at the last sibling not greater than name: with A, B, D, a second B passes A and B and
    // lands before D.
    while (r->next_sibling && std::strcmp(bone_name(*r->next_sibling), name) <= 0)
        r = r->next_sibling;
    child->next_sibling = r->next_sibling;
    r->next_sibling = child;
}

void ExportMesh::free_bones()
{
    for (int i = 0; i < bones.count(); ++i)
    {
        BoneRecord*& bone = bones.data()[i];
        delete bone;
        bone = nullptr;
    }
    bones.reset();
    vert_bones.reset();
    root_bone = nullptr;
}

ExportMesh::~ExportMesh()
{
    // Must come before bones.clear(), which would drop the owning pointers.
    free_bones();
    bones.clear();
    vert_bones.clear();
    face_groups.clear();
    indices.clear();
    uvs.clear();
    normals.clear();
    verts.clear();
}
