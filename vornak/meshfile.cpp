/*
 * Reads a mesh file's chunk tree into flat arrays of meshes, vertices, triangles, bones and names,
 * and lists what is wrong with it as findings. The root's sub-chunks are taken in file order: a
 * mesh chunk fills a new mesh record, and a bone tree goes to the mesh read last. The readers
 * share tree_ and block_, which are set only while read runs, and reach their mesh by its index.
 * Positions have to come before the rest of a mesh, since normals, uvs and triangles are checked
 * against its vertex count. Bones are compared with the vertices they claim once the whole root
 * has been read.
 */
#include "vornak/meshfile.h"

#include "vornak/animbytes.h"
#include "vornak/bonetreewalk.h"
#include "vornak/chunktree.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr std::uint16_t root_chunk = 0;
constexpr std::uint16_t mesh_chunk = 1;
constexpr std::uint16_t positions_chunk = 2;
constexpr std::uint16_t normals_chunk = 3;
constexpr std::uint16_t uvs_chunk = 4;
constexpr std::uint16_t indices_chunk = 5;
constexpr std::uint16_t bone_chunk = 6;
constexpr std::uint16_t bone_data_chunk = 7;
constexpr std::uint16_t anim_bone_chunk = 8;
constexpr std::uint16_t strip_chunk = 9;
constexpr std::uint16_t anim_box_chunk = 10;
constexpr int group_count = 8;
constexpr std::uint32_t bone_record_fixed = 12; // first, count, L
// Eight floats follow the name: four of rotation, three of translation, and a last one that
// read_bone_record expects to repeat the rotation's x.
constexpr std::uint32_t bone_record_floats = 32;

bool is_mesh_container(std::uint16_t id)
{
    // Chunks 8 and 10 are not containers here, so an animation file is recognised by the
    // identifiers under its root without its bone trees being walked.
    return id == root_chunk || id == mesh_chunk || id == bone_chunk;
}

} // namespace

MeshFile::Status MeshFile::read(const void* block, std::uint32_t size)
{
    // Each call starts from empty arrays, so results of an earlier read, and indices into them, do
    // not outlast it.
    problems_.clear();
    meshes_.clear();
    bones_.clear();
    vertices_.clear();
    triangles_.clear();
    names_.clear();
    wrong_type_ = false;
    block_ = static_cast<const std::uint8_t*>(block);
    ChunkTree tree;
    tree_ = &tree;
    Status status = read_whole;
    if (build_file_tree(tree, block_, size, &is_mesh_container, root_chunk, problems_) != 0)
        status = unreadable;
    else
    {
        for (int node = tree.at(0).first_child; node >= 0; node = tree.at(node).next_sibling)
        {
            const ChunkNode& chunk = tree.at(node);
            // A bone tree belongs to the mesh before it, and a first_bone below 0 says that this
            // mesh has none yet. For root chunks 1, 6, 6 the first chunk 6 is read and the second
            // becomes a finding.
            if (chunk.id == mesh_chunk)
                read_mesh(node);
            else if (chunk.id == bone_chunk && meshes_.count() > 0 &&
                     meshes_.at(meshes_.count() - 1).first_bone < 0)
                read_bone_tree(node);
            else if (chunk.id == bone_chunk)
                problems_.add(chunk.offset, chunk.id, "a bone tree with no mesh of its own before it");
            else if (chunk.id == anim_bone_chunk || chunk.id == anim_box_chunk)
                wrong_type_ = true;
            else
                problems_.add(chunk.offset, chunk.id, "chunk %u does not belong in a mesh file's root",
                              chunk.id);
        }
        if (wrong_type_)
        {
            problems_.add(0, root_chunk, "holds the animation file's chunks 8 or 10: not a mesh file");
            status = unreadable;
        }
        // This waits until the root is done because a mesh's bone tree comes after the mesh chunk.
        for (int mesh = 0; mesh < meshes_.count(); ++mesh)
            check_vertex_runs(mesh);
    }
    // count() includes the findings that were dropped, and a status of unreadable is left as it
    // is.
    if (status == read_whole && problems_.count() > 0)
        status = has_problems;
    // The tree is a local of this call and the block is the caller's, so neither pointer may
    // outlive it.
    tree_ = nullptr;
    block_ = nullptr;
    return status;
}

void MeshFile::read_mesh(int node)
{
    MeshFileMesh record;
    record.offset = tree_->at(node).offset;
    record.first_vertex = vertices_.count();
    // triangles_ holds three vertex numbers per triangle, so 9 stored numbers make this mesh start
    // at triangle 3.
    record.first_triangle = triangles_.count() / 3;
    // Sub-chunks lost to a framing fault may have held the positions.
    record.vertices_unsure = tree_->at(node).child_count != tree_->at(node).declared_children;
    // The record goes in before the sub-chunks are read, because their readers fill it in through
    // its index.
    int mesh = meshes_.add(record);
    if (mesh < 0)
        return;
    // The sub-chunks come in the order 2, 3, 4, then 5 or 9, each at most once.
    int stage = 0;
    for (int child = tree_->at(node).first_child; child >= 0; child = tree_->at(child).next_sibling)
    {
        const ChunkNode& chunk = tree_->at(child);
        int wanted = chunk.id == positions_chunk                            ? 1
                     : chunk.id == normals_chunk                            ? 2
                     : chunk.id == uvs_chunk                                ? 3
                     : chunk.id == indices_chunk || chunk.id == strip_chunk ? 4
                                                                            : 0;
        if (wanted == 0)
        {
            problems_.add(chunk.offset, chunk.id, "chunk %u does not belong in a mesh chunk 1", chunk.id);
            continue;
        }
        // For sub-chunks 2, 4, 3 the stages are 1, 3 and 2, so the normals are refused. Chunks 5
        // and 9 share stage 4, so a mesh gets its triangles from one of them at most.
        if (wanted <= stage)
        {
            problems_.add(chunk.offset, chunk.id, "chunk %u out of order in its mesh (2, 3, 4, then 5 or 9)",
                          chunk.id);
            continue;
        }
        // The stage moves on even when the reader then refuses the payload, so a second positions
        // chunk does not replace a broken first one.
        stage = wanted;
        if (wanted == 4)
            read_index_chunk(child, mesh);
        else
            read_vertex_chunk(child, mesh);
    }
}

void MeshFile::check_floats(const std::uint8_t* at, int count, std::uint32_t offset, std::int32_t chunk,
                            const char* what)
{
    int bad = 0;
    std::uint32_t first = 0;
    // The whole run gives one finding. The count goes up only for a float that is not finite, and
    // the offset is noted while the count is still 0: with the run at offset 100, a first bad
    // float at i = 4 gives 116.
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(anim_bytes::get_f32(at + 4 * i)) && bad++ == 0)
            first = offset + 4 * static_cast<std::uint32_t>(i);
    if (bad > 0)
        problems_.add(first, chunk, "%s: %d floats not finite, the first at offset %u", what, bad, first);
}

void MeshFile::read_vertex_chunk(int node, int mesh)
{
    const ChunkNode& chunk = tree_->at(node);
    const std::uint8_t* payload = block_ + chunk.payload_offset();
    const std::uint32_t size = chunk.payload_size();
    // The record sizes are four, three and two floats; of a position's four only the first three
    // are kept.
    const std::uint32_t record = chunk.id == positions_chunk ? 16 : chunk.id == normals_chunk ? 12 : 8;
    const char* what = chunk.id == positions_chunk ? "positions"
                       : chunk.id == normals_chunk ? "normals"
                                                   : "uvs";
    std::int32_t count = exact_count(payload, size, record);
    MeshFileMesh& target = meshes_.at(mesh);
    if (count < 0)
    {
        problems_.add(chunk.payload_offset(), chunk.id,
                      "%s: count %d does not match the %u bytes after it (%u bytes a record)", what,
                      size >= 4 ? anim_bytes::get_i32(payload) : -1, size >= 4 ? size - 4 : 0, record);
        // Without a known vertex count, the other parts of the mesh cannot be judged, so this flag
        // silences the comparisons that would only repeat this fault.
        if (chunk.id == positions_chunk)
            target.vertices_unsure = true;
        return;
    }
    if (chunk.id == positions_chunk)
    {
        // Room for the whole run is taken first, so running out of memory here does not leave a
        // mesh with part of its positions.
        if (vertices_.reserve(vertices_.count() + count) != 0)
            return;
        for (std::int32_t i = 0; i < count; ++i)
        {
            MeshVertex vertex;
            for (int k = 0; k < 3; ++k)
                vertex.position[k] = anim_bytes::get_f32(payload + 4 + 16 * std::size_t(i) + 4 * k);
            vertices_.add(vertex);
        }
        target.vertex_count = count;
        int not_one = 0;
        // A NaN is counted too, since it compares unequal to 1.0.
        for (std::int32_t i = 0; i < count; ++i)
            not_one += anim_bytes::get_f32(payload + 4 + 16 * std::size_t(i) + 12) != 1.0f;
        if (not_one > 0)
            problems_.add(chunk.payload_offset(), chunk.id,
                          "positions: %d have a fourth value other than 1.0", not_one);
    }
    else if (target.vertices_unsure)
    {
        return; // nothing to compare the count with
    }
    else if (count != target.vertex_count)
    {
        problems_.add(chunk.payload_offset(), chunk.id, "%s: %d records for %d vertices", what, count,
                      target.vertex_count);
        return;
    }
    else
    {
        for (std::int32_t i = 0; i < count; ++i)
        {
            // Vertices of all meshes share one array, so record 3 of a mesh whose first_vertex is
            // 100 goes to vertex 103.
            MeshVertex& vertex = vertices_.at(target.first_vertex + i);
            const std::uint8_t* at = payload + 4 + record * std::size_t(i);
            if (chunk.id == normals_chunk)
                for (int k = 0; k < 3; ++k)
                    vertex.normal[k] = anim_bytes::get_f32(at + 4 * k);
            else
                for (int k = 0; k < 2; ++k)
                    vertex.uv[k] = anim_bytes::get_f32(at + 4 * k);
        }
        (chunk.id == normals_chunk ? target.has_normals : target.has_uvs) = true;
    }
    // exact_count has shown that the records fill the payload, so this covers every float in it,
    // the positions' fourth values included: two positions take 36 bytes and give 8 floats.
    check_floats(payload + 4, static_cast<int>((size - 4) / 4), chunk.payload_offset() + 4, chunk.id, what);
}

void MeshFile::read_index_chunk(int node, int mesh)
{
    const ChunkNode& chunk = tree_->at(node);
    if (chunk.id == strip_chunk)
    {
        if (!read_plain_indices(node, mesh, true))
            problems_.add(chunk.payload_offset(), chunk.id,
                          "strip: count %d does not match the %u bytes after it (2 bytes an index)",
                          chunk.payload_size() >= 4 ? anim_bytes::get_i32(block_ + chunk.payload_offset())
                                                    : -1,
                          chunk.payload_size() >= 4 ? chunk.payload_size() - 4 : 0);
        return;
    }
    // A plain list fills its payload exactly, and so does the grouped form. Bytes that read
    // both ways are taken as the plain list, the form every Mesh export writes.
    if (read_plain_indices(node, mesh, false) || read_grouped_indices(node, mesh))
        return;
    problems_.add(chunk.payload_offset(), chunk.id,
                  "indices: count %d does not match the %u bytes after it (2 bytes an index), nor do the "
                  "bytes hold the grouped form",
                  chunk.payload_size() >= 4 ? anim_bytes::get_i32(block_ + chunk.payload_offset()) : -1,
                  chunk.payload_size() >= 4 ? chunk.payload_size() - 4 : 0);
}

void MeshFile::add_triangle(int mesh, std::uint32_t at, std::int32_t chunk, std::uint16_t a, std::uint16_t b,
                            std::uint16_t c)
{
    MeshFileMesh& target = meshes_.at(mesh);
    const std::int32_t n = target.vertex_count;
    // Triangles number the vertices within their own mesh, so they are compared with its
    // vertex_count and not with the size of vertices_.
    if (a >= n || b >= n || c >= n)
    {
        // The triangle is dropped either way, but it is reported only when the vertex count can be
        // relied on.
        if (!target.vertices_unsure)
            problems_.add(at, chunk, "a triangle (%u, %u, %u) past the mesh's %d vertices", a, b, c, n);
        return;
    }
    if (triangles_.add(a) < 0 || triangles_.add(b) < 0 || triangles_.add(c) < 0)
        return;
    ++target.triangle_count;
}

bool MeshFile::read_plain_indices(int node, int mesh, bool strip)
{
    const ChunkNode& chunk = tree_->at(node);
    const std::uint8_t* payload = block_ + chunk.payload_offset();
    std::int32_t count = exact_count(payload, chunk.payload_size(), 2);
    // Nothing has been stored at this point, so read_index_chunk can go on to try the grouped form
    // on the same chunk.
    if (count < 0)
        return false;
    MeshFileMesh& target = meshes_.at(mesh);
    target.index_form = strip ? MeshIndexForm::strip : MeshIndexForm::plain;
    target.stored_indices = count;
    auto index = [&](std::int32_t k)
    { return static_cast<std::uint16_t>(payload[4 + 2 * k] | payload[5 + 2 * k] << 8); };
    // Turns an index number into its place in the file for findings: with the payload at 200,
    // index 3 lies at 200 + 4 + 6 = 210.
    auto place = [&](std::int32_t k)
    { return chunk.payload_offset() + 4 + 2 * static_cast<std::uint32_t>(k); };
    if (!strip)
    {
        if (count % 3 != 0)
            problems_.add(chunk.payload_offset(), chunk.id, "indices: %d is not a whole number of triangles",
                          count);
        // Left-over indices are not used: 7 indices give triangles at k = 0 and 3, and the last
        // index stays out.
        for (std::int32_t k = 0; k + 2 < count; k += 3)
            add_triangle(mesh, place(k), chunk.id, index(k), index(k + 1), index(k + 2));
        return true;
    }
    for (std::int32_t k = 0; k + 2 < count; ++k)
    {
        std::uint16_t a = index(k), b = index(k + 1), c = index(k + 2);
        if (a == b || b == c || a == c)
            continue; // a join between two runs of the stitched strip
        // Each step along a strip turns the winding around, so odd steps swap their first two
        // corners to keep all triangles facing one way. Indices 0, 1, 2, 3 give (0, 1, 2) and then
        // (2, 1, 3). The parity goes by the place in the strip, so skipped joins count as steps
        // too.
        if (k % 2 == 0)
            add_triangle(mesh, place(k), chunk.id, a, b, c);
        else
            add_triangle(mesh, place(k), chunk.id, b, a, c);
    }
    return true;
}

bool MeshFile::read_grouped_indices(int node, int mesh)
{
    const ChunkNode& chunk = tree_->at(node);
    const std::uint8_t* payload = block_ + chunk.payload_offset();
    const std::uint32_t size = chunk.payload_size();
    // First the frame: eight records and the map, each length checked against what is left.
    std::uint32_t records[group_count];
    std::uint32_t cursor = 0;
    for (int g = 0; g < group_count; ++g)
    {
        if (size - cursor < 12)
            return false;
        std::int32_t n = anim_bytes::get_i32(payload + cursor + 8);
        // The count is compared with half the bytes left, so doubling it below cannot overflow:
        // with 40 bytes left, at most (40 - 12) / 2 = 14 indices fit. This also keeps the cursor
        // from passing the size, which the subtractions rely on.
        if (n < 0 || static_cast<std::uint32_t>(n) > (size - cursor - 12) / 2)
            return false;
        records[g] = cursor;
        cursor += 12 + 2 * static_cast<std::uint32_t>(n);
    }
    if (size - cursor < 4)
        return false;
    const std::uint32_t map_at = cursor + 4;
    std::int32_t m = anim_bytes::get_i32(payload + cursor);
    // The map has to end exactly where the payload ends. Up to here the mesh record is untouched,
    // so a chunk that is not of this form leaves no trace.
    if (m < 0 || (size - map_at) % 2 != 0 || (size - map_at) / 2 != static_cast<std::uint32_t>(m))
        return false;

    MeshFileMesh& target = meshes_.at(mesh);
    target.index_form = MeshIndexForm::grouped;
    target.stored_indices = m;
    auto u16 = [&](std::uint32_t at)
    { return static_cast<std::uint16_t>(payload[at] | payload[at + 1] << 8); };
    for (int g = 0; g < group_count; ++g)
    {
        const std::uint32_t at = records[g];
        std::int32_t first = anim_bytes::get_i32(payload + at), end = anim_bytes::get_i32(payload + at + 4);
        std::int32_t n = anim_bytes::get_i32(payload + at + 8);
        const std::uint32_t offset = chunk.payload_offset() + at;
        // The group's map positions run from first up to but not including end. A group with a bad
        // range is skipped with one finding, and the other groups are still read.
        if (first < 0 || first > end || end > m)
        {
            problems_.add(offset, chunk.id, "group %d: map positions %d to %d outside the map of %d", g,
                          first, end, m);
            continue;
        }
        if (n % 3 != 0)
            problems_.add(offset, chunk.id, "group %d: %d indices is not a whole number of triangles", g, n);
        for (std::int32_t k = 0; k + 2 < n; k += 3)
        {
            std::uint16_t corner[3];
            bool inside = true;
            for (int c = 0; c < 3; ++c)
            {
                // The stored value is a position in the whole map, not a vertex number and not
                // relative to the group. In a group from 4 to 8, a stored 5 picks the map's sixth
                // entry, and that entry is the vertex number.
                std::uint16_t position = u16(at + 12 + 2 * static_cast<std::uint32_t>(k + c));
                inside = inside && position >= first && position < end;
                // The map is read only for a position inside the group's range, which was checked
                // against the map's size, so the read stays within the payload. One bad corner
                // rules out the whole triangle.
                corner[c] = inside ? u16(map_at + 2 * std::uint32_t{position}) : 0;
            }
            if (!inside)
                problems_.add(offset + 12 + 2 * static_cast<std::uint32_t>(k), chunk.id,
                              "group %d: a triangle uses a map position outside %d to %d", g, first, end - 1);
            else
                add_triangle(mesh, offset + 12 + 2 * static_cast<std::uint32_t>(k), chunk.id, corner[0],
                             corner[1], corner[2]);
        }
    }
    return true;
}

void MeshFile::read_bone_tree(int node)
{
    MeshFileMesh& mesh = meshes_.at(meshes_.count() - 1);
    // Set before the walk, this also marks the mesh as having its tree. The walk appends the
    // tree's bones in one run, so first_bone and bone_count describe them all.
    mesh.first_bone = bones_.count();
    const BoneChunkShape shape{bone_chunk, bone_data_chunk, "bone data", "data"};
    walk_bone_tree(*tree_, node, shape, problems_, [&](const ChunkNode& chunk, std::int32_t parent, int data) {
        MeshFileBone bone;
        bone.offset = chunk.offset;
        bone.parent = parent;
        // The walk hands out parents before their children, so the parent is already in bones_.
        // The parent number is an index into that shared array, not a position within this mesh's
        // tree.
        bone.depth = parent < 0 ? 0 : bones_.at(parent).depth + 1;
        // A bone without data is added all the same, so its children have a parent to refer to and
        // the order of the bones is kept.
        if (data >= 0)
            read_bone_record(data, bone);
        const std::int32_t index = bones_.add(bone);
        if (index >= 0)
            ++mesh.bone_count;
        return index;
    });
}

bool MeshFile::read_bone_record(int node, MeshFileBone& bone)
{
    const ChunkNode& chunk = tree_->at(node);
    const std::uint8_t* payload = block_ + chunk.payload_offset();
    const std::uint32_t size = chunk.payload_size();
    if (size < bone_record_fixed)
    {
        problems_.add(chunk.offset, chunk.id, "bone data: %u bytes, fewer than the 12 before the name", size);
        return false;
    }
    // The vertex run is stored before the name is checked, so a bone with a bad name length still
    // takes part in check_vertex_runs.
    bone.first_vertex = anim_bytes::get_i32(payload);
    bone.vertex_count = anim_bytes::get_i32(payload + 4);
    std::int32_t length = anim_bytes::get_i32(payload + 8);
    const std::uint32_t room = size - bone_record_fixed;
    // The length includes the terminating NUL, so it is at least 1. It is compared with the room
    // before being subtracted from it: 50 bytes leave a room of 38, and a length of 6 is the
    // largest that keeps 32 for the transform.
    if (length < 1 || static_cast<std::uint32_t>(length) > room || room - length < bone_record_floats)
    {
        problems_.add(
            chunk.payload_offset() + 8, chunk.id,
            "bone data: a name length of %d leaves no room for the 32 bytes of transform in %u bytes", length,
            size);
        return false;
    }
    if (room - length > bone_record_floats)
        problems_.add(chunk.offset, chunk.id, "bone data: %u bytes after the transform",
                      room - length - bone_record_floats);
    const char* name = reinterpret_cast<const char*>(payload + bone_record_fixed);
    std::int32_t name_length = 0;
    // The name ends at its first NUL or at the stored length. The bytes of "arm" and a NUL have
    // length 4 and give a name_length of 3, which raises no finding.
    while (name_length < length && name[name_length] != '\0')
        ++name_length;
    if (name_length == length)
        problems_.add(chunk.payload_offset() + 12, chunk.id, "bone data: the name has no terminating NUL");
    else if (name_length + 1 < length)
        problems_.add(chunk.payload_offset() + 12, chunk.id,
                      "bone data: the name holds a NUL before its end");
    // All names share one character array, and a bone keeps an offset into it rather than a
    // pointer, which growth of the array could make stale.
    bone.name_start = names_.count();
    bone.name_length = 0;
    if (names_.reserve(names_.count() + name_length + 1) == 0)
    {
        for (std::int32_t i = 0; i < name_length; ++i)
            names_.add(name[i]);
        names_.add('\0'); // so a caller may also use the name as a C string
        bone.name_length = name_length;
    }

    // The transform is placed by the stored length, not by where the first NUL was found: a length
    // of 4 puts it 16 bytes into the payload.
    const std::uint32_t floats_at = bone_record_fixed + static_cast<std::uint32_t>(length);
    const std::uint8_t* floats = payload + floats_at;
    for (int k = 0; k < 4; ++k)
        bone.rotation[k] = anim_bytes::get_f32(floats + 4 * k);
    for (int k = 0; k < 3; ++k)
        bone.translation[k] = anim_bytes::get_f32(floats + 16 + 4 * k);
    const std::uint32_t floats_offset = chunk.payload_offset() + floats_at;
    check_floats(floats, 8, floats_offset, chunk.id, "bone data");
    double length_squared = 0;
    for (float v : bone.rotation)
        length_squared += double(v) * v;
    // A rotation with a float that is not finite was reported by check_floats just above, so its
    // length is not judged again.
    if (std::isfinite(length_squared) && std::fabs(std::sqrt(length_squared) - 1.0) > unit_tolerance)
        problems_.add(floats_offset, chunk.id, "bone data: the rotation's length is %.7g, not 1",
                      std::sqrt(length_squared));
    // The raw bits are compared, so a NaN matches its own copy, while 0.0 and -0.0 count as
    // different.
    if (anim_bytes::get_u32(floats + 28) != anim_bytes::get_u32(floats))
        problems_.add(floats_offset + 28, chunk.id,
                      "bone data: the fourth translation float %g is not the rotation's x %g",
                      double(anim_bytes::get_f32(floats + 28)), double(bone.rotation[0]));
    return true;
}

void MeshFile::check_vertex_runs(int mesh)
{
    const MeshFileMesh& record = meshes_.at(mesh);
    const std::int32_t n = record.vertex_count;
    if (record.vertices_unsure)
        return;
    if (record.first_bone < 0)
    {
        if (n > 0)
            problems_.add(record.offset, mesh_chunk, "mesh %d: %d vertices and no bone tree to own them",
                          mesh, n);
        return;
    }
    Array<std::uint8_t> owned;
    if (owned.create(n, false) != 0 && n > 0)
        return;
    // One counter per vertex of this mesh, numbered from 0 as the bones' runs are.
    for (std::int32_t i = 0; i < n; ++i)
        owned.at(i) = 0;
    for (int b = record.first_bone; b < record.first_bone + record.bone_count; ++b)
    {
        const MeshFileBone& bone = bones_.at(b);
        // The sum is taken in 64 bits so that large values from the file cannot overflow. With 10
        // vertices, a run of 2 from vertex 8 fits and a run of 3 does not. A refused run claims
        // nothing, so its vertices may be listed again below as belonging to no bone.
        if (bone.first_vertex < 0 || bone.vertex_count < 0 ||
            std::int64_t{bone.first_vertex} + bone.vertex_count > n)
        {
            problems_.add(
                bone.offset, bone_chunk, "bone \"%s\": vertices %d to %d past the mesh's %d vertices",
                bone_name(bone), bone.first_vertex,
                static_cast<std::int32_t>(std::int64_t{bone.first_vertex} + bone.vertex_count - 1), n);
            continue;
        }
        bool overlap = false;
        // Every vertex of the run is marked even after an overlap is seen. The finding falls on
        // the later bone, once per bone, and a bone with no vertices passes without one.
        for (std::int32_t v = bone.first_vertex; v < bone.first_vertex + bone.vertex_count; ++v)
            overlap |= owned.at(v)++ != 0;
        if (overlap)
            problems_.add(bone.offset, bone_chunk, "bone \"%s\": vertices %d to %d overlap another bone's",
                          bone_name(bone), bone.first_vertex, bone.first_vertex + bone.vertex_count - 1);
    }
    // Neighbouring vertices without a bone are joined into one finding: counters 1, 0, 0, 1, 0
    // give the runs 1 to 2 and 4 to 4. The end always lies past v, so the loop moves on.
    for (std::int32_t v = 0; v < n;)
    {
        if (owned.at(v) != 0)
        {
            ++v;
            continue;
        }
        std::int32_t end = v;
        while (end < n && owned.at(end) == 0)
            ++end;
        problems_.add(record.offset, mesh_chunk, "mesh %d: vertices %d to %d belong to no bone of its tree",
                      mesh, v, end - 1);
        v = end;
    }
}
