// Extraction of one skinned node: the skin's positions and bones (skinbinding.cpp), then the
// host mesh's triangles, material groups, normals and texture coordinates, splitting a
// vertex wherever its corners carry different texture coordinates.
//
// Corner order: host triangle (a, b, c) is stored as (c, b, a); position p of exported
// triangle f takes host corner 2 - p, for the indices and the texture coordinates alike.
//
// Texture splitting: the first texture coordinate met at a vertex (faces ascending, positions
// 0, 1, 2) stays with the vertex; every further distinct coordinate makes one copy, appended
// after all skin vertices in the order met; a repeated coordinate reuses the export vertex
// recorded first for it. The recorded (vertex, coordinate) pairs are chained per host vertex,
// in recording order, so a lookup visits only the pairs of its own vertex and still finds the
// first-recorded match. Coordinates compare by value, exactly, with a NaN equal to anything
// (so -0 equals +0); no bit pattern is ever compared or hashed.
//
// Normals: a vertex with exactly one render normal takes it. One with several (a vertex on a
// smoothing-group boundary) takes their normalised average, or the first of them when they
// cancel out. One with none takes the normalised area-weighted average of the normals of the
// faces using it, or (0, 0, 0) when no face with an area uses it.
#include "basic/array.h"
#include "hostsdk/mesh.h"
#include "hostsdk/object.h"
#include "quorvexport/exportmesh.h"
#include "quorvexport/exportmessage.h"
#include "quorvexport/skinbinding.h"

#include <cmath>

namespace
{

bool same_coordinate(float a, float b)
{
    return a == b || std::isnan(a) || std::isnan(b);
}

// Area-weighted face normals summed per vertex (a cross product's length is twice the area).
int face_normal_sums(const Mesh& mesh, Array<Point3>& sums)
{
    const int vertex_count = mesh.getNumVerts();
    if (sums.create(vertex_count, false) != 0)
        return 1;
    const int face_count = mesh.getNumFaces();
    for (int f = 0; f < face_count; ++f)
    {
        const Face& face = mesh.getFace(f);
        const Point3& a = mesh.getVert(int(face.v[0]));
        const Point3& b = mesh.getVert(int(face.v[1]));
        const Point3& c = mesh.getVert(int(face.v[2]));
        const Point3 n = CrossProd(b - a, c - a);
        for (unsigned int corner : face.v)
            sums.data()[corner] += n;
    }
    return 0;
}

Point3 average_of_render_normals(const RVertex& rv, int count)
{
    if (!rv.ern)
        return rv.rn.getNormal();
    Point3 sum;
    for (int k = 0; k < count; ++k)
        sum += rv.ern[k].getNormal();
    return sum.LengthSquared() > 0.0f ? Normalize(sum) : rv.ern[0].getNormal();
}

// Every face is checked before the host is asked to build anything from them.
int check_faces(const Mesh& mesh, int face_count, int vertex_count, INode* node)
{
    for (int f = 0; f < face_count; ++f)
    {
        const Face& face = mesh.getFace(f);
        for (int k = 2; k >= 0; --k)
        {
            if (face.v[k] >= unsigned(vertex_count))
            {
                export_message("node \"%s\": face %d uses vertex %u of %d", node_name(node), f, face.v[k],
                               vertex_count);
                return 1;
            }
        }
    }
    return 0;
}

// Triangles, corners reversed, and the material group of each.
void add_triangles(const Mesh& mesh, int face_count, ExportMesh& record)
{
    for (int f = 0; f < face_count; ++f)
    {
        const Face& face = mesh.getFace(f);
        for (int p = 0; p < 3; ++p)
            record.indices.add(uint16_t(face.v[2 - p]));
        record.face_groups.add(uint16_t((face.getMatID() & 0xFFFFu) % 8u));
    }
}

// A normal per vertex from the render normals the host built, or from the faces (see above).
int add_normals(Mesh& mesh, int vertex_count, ExportMesh& record, INode* node)
{
    if (record.normals.create(vertex_count, false) != 0)
    {
        export_message("node \"%s\": not enough memory for %d normals", node_name(node), vertex_count);
        return 1;
    }
    Array<Point3> face_sums;
    bool have_face_sums = false;
    for (int i = 0; i < vertex_count; ++i)
    {
        const RVertex& rv = mesh.getRVert(i);
        const int count = rv.normalCount();
        Point3 n;
        if (count == 1)
            n = rv.rn.getNormal();
        else if (count > 1)
            n = average_of_render_normals(rv, count);
        else
        {
            if (!have_face_sums)
            {
                if (face_normal_sums(mesh, face_sums) != 0)
                {
                    export_message("node \"%s\": not enough memory for its face normals", node_name(node));
                    return 1;
                }
                have_face_sums = true;
            }
            n = Normalize(face_sums.data()[i]);
        }
        record.normals.data()[i] = n;
    }
    return 0;
}

// The (host vertex, export vertex) pairs recorded for the texture splitting, chained per host
// vertex in recording order.
struct TexturePairs
{
    Array<int32_t> use_count;
    Array<int32_t> pair_index; // the export vertex of each recorded pair
    Array<int32_t> pair_next;  // the next pair recorded for the same host vertex, or -1
    Array<int32_t> first_pair; // per host vertex: its first and last recorded pair, or -1
    Array<int32_t> last_pair;
};

// The export vertex of host vertex d's corner with coordinate (u, v): d itself the first time,
// an earlier export vertex with that coordinate, or a new copy of d. -1 when memory ran out
// (said).
int corner_vertex(ExportMesh& record, TexturePairs& pairs, int d, float u, float v, INode* node)
{
    int export_vertex = -1;
    if (pairs.use_count.data()[d] == 0)
    {
        record.uvs.data()[d] = {u, v};
        export_vertex = d;
    }
    else
    {
        for (int e = pairs.first_pair.data()[d]; e >= 0; e = pairs.pair_next.data()[e])
        {
            const ExportUV& known = record.uvs.data()[pairs.pair_index.data()[e]];
            if (same_coordinate(known.u, u) && same_coordinate(known.v, v))
                return pairs.pair_index.data()[e];
        }
        // A copy of d with the new coordinate. The values are copied out first: adding may
        // move the arrays.
        const ExportVert position = record.verts.data()[d];
        const Point3 normal = record.normals.data()[d];
        BoneRecord* const bone = record.vert_bones.data()[d];
        export_vertex = record.verts.count();
        if (record.verts.add(position) < 0 || record.normals.add(normal) < 0 || record.uvs.add({u, v}) < 0 ||
            record.vert_bones.add(bone) < 0)
        {
            export_message("node \"%s\": not enough memory for its split vertices", node_name(node));
            return -1;
        }
    }
    ++pairs.use_count.data()[d];
    // Record the pair (d, export_vertex) at the end of d's chain.
    const int pair = pairs.pair_index.add(export_vertex);
    if (pair < 0 || pairs.pair_next.add(-1) < 0)
    {
        export_message("node \"%s\": not enough memory for its split vertices", node_name(node));
        return -1;
    }
    if (pairs.use_count.data()[d] == 1)
        pairs.first_pair.data()[d] = pair;
    else
        pairs.pair_next.data()[pairs.last_pair.data()[d]] = pair;
    pairs.last_pair.data()[d] = pair;
    return export_vertex;
}

// Texture coordinates; (-1, -1) for a vertex no texture corner reaches, (-1, 2) once flipped.
int add_texture_coordinates(Mesh& mesh, int face_count, int skin_count, ExportMesh& record, INode* node)
{
    ExportUV unreached;
    unreached.u = -1.0f;
    unreached.v = -1.0f;
    TexturePairs pairs;
    if (record.uvs.create(skin_count, false) != 0 || pairs.use_count.create(skin_count, false) != 0 ||
        pairs.first_pair.create(skin_count, false) != 0 || pairs.last_pair.create(skin_count, false) != 0)
    {
        export_message("node \"%s\": not enough memory for %d texture coordinates", node_name(node),
                       skin_count);
        return 1;
    }
    for (int i = 0; i < skin_count; ++i)
    {
        record.uvs.data()[i] = unreached;
        pairs.use_count.data()[i] = 0;
    }

    const TVFace* texture_faces = mesh.tvFaces();
    if (!texture_faces)
        return 0;
    const int texture_vertex_count = mesh.getNumTVerts();
    for (int f = 0; f < face_count; ++f)
    {
        const Face& face = mesh.getFace(f);
        for (int p = 0; p < 3; ++p)
        {
            const int k = 2 - p;
            const unsigned int t = texture_faces[f].t[k];
            if (t >= unsigned(texture_vertex_count))
            {
                export_message("node \"%s\": texture face %d uses texture vertex %u of %d", node_name(node),
                               f, t, texture_vertex_count);
                return 1;
            }
            const UVVert& tv = mesh.getTVert(int(t));
            const int export_vertex = corner_vertex(record, pairs, int(face.v[k]), tv.x, tv.y, node);
            if (export_vertex < 0)
                return 1;
            record.indices.data()[3 * f + p] = uint16_t(export_vertex);
        }
    }
    return 0;
}

} // namespace

int ExportMesh::extract(TriObject* tri, ExportStats& before, INode* node)
{
    // Nothing of an earlier extraction survives.
    free_bones();
    verts.reset();
    normals.reset();
    uvs.reset();
    indices.reset();
    face_groups.reset();

    switch (bind_skin(*this, node, before))
    {
    case SkinResult::no_skin:
        return 1;
    case SkinResult::failed:
        return 1;
    case SkinResult::bound:
        break;
    }
    if (!tri)
    {
        export_message("node \"%s\" cannot be turned into a triangle mesh", node_name(node));
        return 1;
    }
    Mesh& mesh = tri->GetMesh();

    const int face_count = mesh.getNumFaces();
    before.face_count = face_count;
    if (face_count <= 0)
    {
        verts.reset();
        export_message("node \"%s\" has no faces", node_name(node));
        return 1;
    }
    const int vertex_count = mesh.getNumVerts();
    const int skin_count = verts.count();
    if (vertex_count != skin_count)
    {
        export_message("node \"%s\": its skin has %d vertices but its mesh has %d", node_name(node),
                       skin_count, vertex_count);
        return 1;
    }
    if (face_count > 0x7FFFFFFF / 3 || indices.reserve(3 * face_count) != 0 ||
        face_groups.reserve(face_count) != 0)
    {
        export_message("node \"%s\": not enough memory for %d faces", node_name(node), face_count);
        return 1;
    }

    if (check_faces(mesh, face_count, vertex_count, node) != 0)
        return 1;
    mesh.buildNormals();
    add_triangles(mesh, face_count, *this);
    mesh.buildRenderNormals();
    if (add_normals(mesh, vertex_count, *this, node) != 0 ||
        add_texture_coordinates(mesh, face_count, skin_count, *this, node) != 0)
        return 1;

    if (verts.count() > max_export_vertices)
    {
        export_message("node \"%s\" needs %d vertices after texture splitting; a mesh holds at most %d",
                       node_name(node), verts.count(), max_export_vertices);
        return 1;
    }
    for (int i = 0; i < uvs.count(); ++i)
        uvs.data()[i].v = 1.0f - uvs.data()[i].v;
    return 0;
}
