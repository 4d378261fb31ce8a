/*
 * Finds a node's Physique modifier and binds each skin vertex to one bone. bind_skin drives the
 * work: it takes the export interface, lets collect_bones fill the mesh's bone list, then builds a
 * lookup over that list and resolves each vertex's node through it. The list must therefore be
 * complete before the lookup is built. Positions and bones are appended in step, so both arrays
 * keep the skin's vertex order.
 */
#include "quorvexport/skinbinding.h"

#include "hostsdk/inode.h"
#include "hostsdk/object.h"
#include "hostsdk/physique.h"
#include "quorvexport/bonelookup.h"
#include "quorvexport/exportmessage.h"
#include "quorvexport/exportstate.h"

namespace
{

// A pipeline deeper than this is taken to loop back on itself.
constexpr int max_pipeline_depth = 4096;

// Gives every interface back on every path out of the skin step.
struct SkinInterfaces
{
    Modifier* modifier = nullptr;
    IPhysiqueExport* skin = nullptr;
    IPhyContextExport* context = nullptr;

    // The context came from the skin interface and is released through it, so it has to go first.
    // Members still null, as after an early return, are skipped.
    ~SkinInterfaces()
    {
        if (context)
            skin->ReleaseContextInterface(context);
        if (skin)
            modifier->ReleaseInterface(I_PHYINTERFACE, skin);
    }
};

} // namespace

Modifier* find_physique_modifier(INode* node)
{
    if (!node)
        return nullptr;
    Object* object = node->GetObjectRef();
    for (int depth = 0; object && depth < max_pipeline_depth; ++depth)
    {
        // Anything other than a derived object is the base of the pipeline, where no more
        // modifiers can follow.
        if (object->SuperClassID() != GEN_DERIVOB_CLASS_ID)
            return nullptr;
        IDerivedObject* derived = dynamic_cast<IDerivedObject*>(object);
        if (!derived)
            return nullptr;
        const int count = derived->NumModifiers();
        for (int i = 0; i < count; ++i)
        {
            Modifier* modifier = derived->GetModifier(i);
            if (modifier && modifier->ClassID() == PHYSIQUE_CLASS_ID)
                return modifier;
        }
        // Step down to the object this one wraps, which may be another derived object.
        object = derived->GetObjRef();
    }
    return nullptr;
}

// Walks depth-first and adds a parent before its children, so the bone list follows the hierarchy.
// A null start adds nothing.
int ExportMesh::collect_bones(INode* walk_node, INode* mesh_node, IPhysiqueExport* skin)
{
    if (!walk_node)
        return 0;
    const String name(walk_node->GetName());
    Matrix3 bind;
    bind.ClearFlags();
    const int answer = skin->GetInitNodeTM(walk_node, bind);
    // An answer of 0 means the skin knows the node and has filled bind. The mesh's own node is
    // left out here even if the skin lists it.
    if (answer == 0 && walk_node != mesh_node)
    {
        if (BoneRecord* bone = new BoneRecord(walk_node, bind))
            bones.add(bone);
    }
    else if (special_case && name.equals(biped_root_name()))
    {
        // A biped's root that the skin does not list stands where its parent was bound.
        INode* parent = walk_node->GetParentNode();
        // With no parent, or a parent the skin does not know either, the root is placed at the
        // identity.
        if (!parent || skin->GetInitNodeTM(parent, bind) != 0)
            bind.IdentityMatrix();
        if (BoneRecord* bone = new BoneRecord(walk_node, bind))
            bones.add(bone);
    }
    // The node is remembered whether or not it became a bone, and a later match in the walk
    // replaces an earlier one.
    if (special_case && name.equals(biped_pelvis_name()))
        special_case_node = walk_node;
    const int children = walk_node->NumberOfChildren();
    for (int c = 0; c < children; ++c)
        collect_bones(walk_node->GetChildNode(c), mesh_node, skin);
    return 0;
}

SkinResult bind_skin(ExportMesh& mesh, INode* node, ExportStats& before)
{
    SkinInterfaces held;
    held.modifier = find_physique_modifier(node);
    if (!held.modifier)
        return SkinResult::no_skin;
    held.skin = static_cast<IPhysiqueExport*>(held.modifier->GetInterface(I_PHYINTERFACE));
    if (!held.skin)
    {
        export_message("node \"%s\": its Physique modifier offers no export interface", node_name(node));
        return SkinResult::failed;
    }
    // Starting at the parent also takes in the mesh node's siblings and their descendants.
    mesh.collect_bones(node->GetParentNode(), node, held.skin);

    held.context = held.skin->GetContextInterface(node);
    if (!held.context)
    {
        export_message("node \"%s\": its Physique modifier offers no skin context for it", node_name(node));
        return SkinResult::failed;
    }
    // This must come before any vertex is fetched, since the loop below asks for rigid vertices
    // and refuses other types.
    held.context->ConvertToRigid(1);
    const int count = held.context->GetNumberVertices();
    // The count is stored before it is checked, so a refused mesh still leaves its number in the
    // statistics.
    before.vert_count = count;
    if (count < 0 || count > max_export_vertices)
    {
        export_message("node \"%s\": %d skin vertices; a mesh holds at most %d", node_name(node), count,
                       max_export_vertices);
        return SkinResult::failed;
    }

    BoneLookup lookup;
    // Room for all vertices is reserved here because the adds in the loop do not check for
    // failure.
    if (lookup.build(mesh.bones, BoneLookup::Key::node) != 0 || mesh.verts.reserve(count) != 0 ||
        mesh.vert_bones.reserve(count) != 0)
    {
        export_message("node \"%s\": not enough memory for %d skin vertices", node_name(node), count);
        return SkinResult::failed;
    }
    for (int i = 0; i < count; ++i)
    {
        IPhyVertexExport* vertex = held.context->GetVertexInterface(i, RIGID_TYPE);
        if (!vertex)
        {
            export_message("node \"%s\": skin vertex %d has no vertex interface", node_name(node), i);
            return SkinResult::failed;
        }
        // The type is tested before the cast below, which has no check of its own.
        if (vertex->GetVertexType() != RIGID_TYPE)
        {
            held.context->ReleaseVertexInterface(vertex);
            export_message("node \"%s\": skin vertex %d is not bound rigidly", node_name(node), i);
            return SkinResult::failed;
        }
        IPhyRigidVertex* rigid = static_cast<IPhyRigidVertex*>(vertex);
        INode* bone_node = rigid->GetNode();
        const int bone = lookup.find(bone_node);
        // Node and offset are read before the vertex is released; it must not be used after that.
        // Releasing it ahead of the bone check also spares the failure path from doing so.
        const Point3 offset = rigid->GetOffsetVector();
        held.context->ReleaseVertexInterface(vertex);
        if (bone < 0)
        {
            if (bone_node)
                export_message("node \"%s\": skin vertex %d is bound to \"%s\", which is not one of the "
                               "skin's bones",
                               node_name(node), i, node_name(bone_node));
            else
                export_message("node \"%s\": skin vertex %d is bound to no bone", node_name(node), i);
            return SkinResult::failed;
        }
        // The vertex gets the record's pointer rather than its index, so the bone records must
        // outlive vert_bones.
        mesh.vert_bones.add(mesh.bones.data()[bone]);
        ExportVert position;
        // The position stored is the offset from the vertex's bone, not a point in world space.
        position.x = offset.x;
        position.y = offset.y;
        position.z = offset.z;
        mesh.verts.add(position);
    }
    return SkinResult::bound;
}
