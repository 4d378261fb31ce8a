// The export driver: options, the scene walk, the file.
#include "quorvexport/quorvexport.h"

#include "basic/chunkstream.h"
#include "basic/str.h"
#include "hostsdk/inode.h"
#include "hostsdk/interface.h"
#include "hostsdk/object.h"
#include "quorvexport/animsampler.h"
#include "quorvexport/exportmessage.h"
#include "quorvexport/exportoptions.h"
#include "quorvexport/exportstate.h"
#include "quorvexport/savefile.h"
#include "quorvexport/skinbinding.h"

#include <cstring>

namespace
{

// Serves both as the smallest starting size of a stream and as the step it grows by.
constexpr int32_t stream_step = 1024;

// The mesh file's size, or a little more: the stream starts at that size so that it does not
// grow 1024 bytes at a time, copying everything it holds each time, through megabytes of
// vertex data. The bytes written are the same whatever the starting size.
int32_t mesh_file_size_hint(const Array<ExportMesh*>& meshes, bool grouped)
{
    // The sum is kept in 64 bits so that large meshes cannot overflow it before the cap below. One
    // ungrouped mesh with 100 vertices, normals and uvs, 600 indices and no bones gives 8 + 56 +
    // 1600 + 1200 + 800 + 1200 = 4864; grouped indices add 96 + 4 + 1200 more.
    int64_t bytes = 8;
    for (int m = 0; m < meshes.count(); ++m)
    {
        const ExportMesh& mesh = *meshes.data()[m];
        bytes += 8 + 4 * 12;
        bytes += 16 * int64_t(mesh.verts.count()) + 12 * int64_t(mesh.normals.count()) +
                 8 * int64_t(mesh.uvs.count()) + 2 * int64_t(mesh.indices.count());
        if (grouped)
            bytes += 8 * 12 + 4 + 2 * int64_t(mesh.indices.count());
        for (int b = 0; b < mesh.bones.count(); ++b)
            bytes += 16 + 44 + int64_t(std::strlen(bone_name(*mesh.bones.data()[b]))) + 1;
    }
    // The cap of 1 GiB keeps the narrowing to int32_t in range. A larger file is still possible as
    // far as the hint goes, since it only sets the starting size.
    const int64_t limit = int64_t(1) << 30;
    return bytes < stream_step ? stream_step : int32_t(bytes < limit ? bytes : limit);
}

// Returns 0 once the stream is open. When the large first block is refused, a second try starts at
// 1024 bytes and relies on growth; a hint that was already 1024 is not tried twice.
int open_stream(ChunkStream& stream, int32_t initial_size)
{
    if (stream.open(initial_size, stream_step) == 0)
        return 0;
    return initial_size > stream_step ? stream.open(stream_step, stream_step) : 1;
}

} // namespace

int QuorvExport::DoExport(const char* name, ExpInterface*, Interface* i, int, unsigned int)
{
    // State from an earlier export on this object must go first. collect_bones sets
    // special_case_node only when it meets a matching node, so an old pointer would otherwise
    // survive into a scene without one.
    special_case_node = nullptr;
    destroy_export_meshes();
    export_meshes().clear();

    host_interface = i;
    if (!i)
    {
        export_message("no host interface was given");
        return 0;
    }
    INode* root = i->GetRootNode();
    host_window = i->GetMAXHWnd();
    // The options come before the walk because export_node already reads make_tri_strips, and
    // write_export_file reads file_type.
    if (!ask_export_options(*this, host_window))
        return 0;

    // A null root counts as having no children and takes the same way out.
    const int children = root ? root->NumberOfChildren() : 0;
    if (children <= 0)
    {
        export_message("the scene holds no node below its root; nothing was written");
        return 0;
    }
    // The root itself is never exported; each of its children starts a recursive walk.
    for (int c = 0; c < children; ++c)
    {
        if (export_node(root->GetChildNode(c), true) != 0)
        {
            // Meshes finished before the failing node are dropped too, so a partial scene is never
            // written.
            destroy_export_meshes();
            export_message("the export stopped; nothing was written");
            return 0;
        }
    }

    // write_export_file reports success as 0 while the host expects 1, hence the swap. The meshes
    // are needed until it returns.
    const int result = write_export_file(name, i) == 0 ? 1 : 0;
    destroy_export_meshes();
    // This compares for equality rather than testing a bit, so a Building export, or Mesh combined
    // with Animation, shows no statistics.
    if (display_stats && file_type == file_type_mesh)
        show_export_stats(*this, host_window);
    return result;
}

// A null node counts as success. For a skinned node the steps run as one else-if chain: extract,
// optional strips, prepare, then add to the list. The first step to fail leaves its code in status
// and skips the rest.
int QuorvExport::export_node(INode* node, bool recurse)
{
    if (!node)
        return 0;
    bool temporary = false;
    TriObject* tri = eval_tri_object(node, 0, temporary);
    if (find_physique_modifier(node))
    {
        int status = 0;
        ExportMesh* mesh = new ExportMesh;
        if (!mesh)
        {
            export_message("node \"%s\": not enough memory", node_name(node));
            // A failed extract gets no message at this level, which is why its branch is empty.
            status = 1;
        }
        else if ((status = mesh->extract(tri, before_stats, node)) != 0)
        {
        }
        else if (make_tri_strips && (status = mesh->make_strips()) != 0)
            export_message("node \"%s\": no triangle strip could be made", node_name(node));
        else if ((status = mesh->prepare()) != 0)
            export_message("node \"%s\": not enough memory to prepare its mesh", node_name(node));
        else if (export_meshes().add(mesh) < 0)
        {
            export_message("node \"%s\": not enough memory", node_name(node));
            status = 1;
        }
        else
        {
            // Only a mesh that has reached the list is counted in the totals.
            after_stats.vert_count += mesh->verts.count();
            after_stats.face_count += mesh->indices.count() / 3;
        }
        // No failing branch leaves the mesh in the list, so it is still owned here and must be
        // deleted. After a successful add it must not be.
        if (status != 0)
        {
            delete mesh;
            if (temporary && tri)
                tri->DeleteThis();
            return status;
        }
    }
    // The converted copy is released before the recursion, so copies do not pile up along a deep
    // hierarchy.
    if (temporary && tri)
        tri->DeleteThis();

    if (recurse)
    {
        // Children are visited whether or not this node carries a skin.
        const int children = node->NumberOfChildren();
        for (int c = 0; c < children; ++c)
            if (export_node(node->GetChildNode(c), true) != 0)
                return 1;
    }
    return 0;
}

TriObject* QuorvExport::eval_tri_object(INode* node, TimeValue time, bool& temporary)
{
    temporary = false;
    if (!node)
        return nullptr;
    // The object is evaluated through the node's whole pipeline, so it can differ from the one
    // GetObjectRef gives.
    const ObjectState state = node->EvalWorldState(time, 1);
    Object* object = state.obj;
    if (!object || !object->CanConvertToType(triObjectClassID))
        return nullptr;
    Object* converted = object->ConvertToType(time, triObjectClassID);
    if (!converted)
        return nullptr;
    TriObject* tri = dynamic_cast<TriObject*>(converted);
    if (converted != object && !tri)
    {
        // Not a triangle object after all: give the copy back rather than use it.
        converted->DeleteThis();
        return nullptr;
    }
    // The same pointer back means that the pipeline still owns the object and the caller must not
    // delete it. A different pointer is a fresh copy for the caller to release.
    temporary = converted != object;
    return tri;
}

int QuorvExport::write_export_file(const char* name, Interface* host)
{
    ChunkStream stream;
    // The bits are tested separately, so a file_type of 3 runs this block and then the animation
    // block below.
    if (file_type & (file_type_mesh | file_type_building))
    {
        const bool grouped = (file_type & file_type_building) != 0;
        if (grouped && make_tri_strips)
        {
            export_message("grouped indices cannot be built from triangle strips; nothing was written");
            return 1;
        }
        const Array<ExportMesh*>& meshes = export_meshes();
        // A mesh with a root bone takes two root chunks and one without takes one: three meshes,
        // two of them with bones, need 2 + 2 + 1 = 5.
        int root_chunks = 0;
        for (int m = 0; m < meshes.count(); ++m)
            root_chunks += meshes.data()[m]->root_bone ? 2 : 1;
        if (root_chunks > max_sub_chunks)
        {
            export_message("%d meshes need %d chunks; at most %d fit the file; nothing was written",
                           meshes.count(), root_chunks, max_sub_chunks);
            return 1;
        }
        if (open_stream(stream, mesh_file_size_hint(meshes, grouped)) != 0)
        {
            export_message("not enough memory to build \"%s\"; nothing was written", name ? name : "");
            return 1;
        }
        stream.chunk_begin(0);
        for (int m = 0; m < meshes.count(); ++m)
        {
            ExportMesh* mesh = meshes.data()[m];
            if (grouped)
                mesh->grouped = 1;
            // Returning with the chunk still open does no harm to the output, because the stream
            // is saved only after chunk_end.
            if (mesh->write_mesh(stream, make_tri_strips ? 1 : 0) != 0)
            {
                export_message("mesh %d could not be written; nothing was written", m);
                return 1;
            }
        }
        stream.chunk_end();
        if (save_chunk_stream(stream, name) != 0)
            return 1;
    }
    if (file_type & file_type_animation)
    {
        // The animation file's name: the last character becomes "a" ("x.vn3" gives "x.vna").
        String animation_name(name);
        // An empty name has no last character to replace; save_chunk_stream refuses it later.
        if (animation_name.length() > 0)
            animation_name.set_char_at(animation_name.length() - 1, 'a');
        const Array<ExportMesh*>& meshes = export_meshes();
        // The limit is checked before the stream is built, so an oversized scene costs no
        // sampling.
        if (animation_root_chunks(meshes) > max_sub_chunks)
        {
            export_message("%d bone trees need as many chunks; at most %d fit the file; nothing was written",
                           animation_root_chunks(meshes), max_sub_chunks);
            return 1;
        }
        if (open_stream(stream, animation_file_size_hint(meshes, host)) != 0)
        {
            export_message("not enough memory to build \"%s\"; nothing was written", animation_name.chars());
            return 1;
        }
        stream.chunk_begin(0);
        for (int m = 0; m < meshes.count(); ++m)
        {
            if (meshes.data()[m]->write_animation(stream, host) != 0)
            {
                export_message("the animation of mesh %d could not be written; nothing was written", m);
                return 1;
            }
        }
        stream.chunk_end();
        if (save_chunk_stream(stream, animation_name.chars()) != 0)
            return 1;
    }
    return 0;
}
