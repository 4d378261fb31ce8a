/*
 * Holds mesh data and derives face and render normals from it on request. Copying or moving
 * transfers only the data and forgets what was built, because built render vertices hold pointers
 * into their own mesh's all_normals_. The build methods take a snapshot: after vertices, faces or
 * given normals are edited they must be called again, as nothing here notices the change.
 */
#include "host/scene/scenemesh.h"

#include <algorithm>
#include <cassert>

SceneMesh::SceneMesh(const SceneMesh& other) : Mesh()
{
    copy_data(other);
}

SceneMesh& SceneMesh::operator=(const SceneMesh& other)
{
    if (this != &other)
        copy_data(other);
    return *this;
}

SceneMesh::SceneMesh(SceneMesh&& other) noexcept : Mesh()
{
    move_data(other);
}

SceneMesh& SceneMesh::operator=(SceneMesh&& other) noexcept
{
    // Moving a mesh onto itself must leave its vectors alone, and its built normals stay valid.
    if (this != &other)
        move_data(other);
    return *this;
}

void SceneMesh::copy_data(const SceneMesh& other)
{
    vertices = other.vertices;
    faces = other.faces;
    texture_vertices = other.texture_vertices;
    texture_faces = other.texture_faces;
    has_texture_faces = other.has_texture_faces;
    render_normals = other.render_normals;
    has_render_normals = other.has_render_normals;
    forget_built();
}

void SceneMesh::move_data(SceneMesh& other) noexcept
{
    vertices = std::move(other.vertices);
    faces = std::move(other.faces);
    texture_vertices = std::move(other.texture_vertices);
    texture_faces = std::move(other.texture_faces);
    has_texture_faces = other.has_texture_faces;
    render_normals = std::move(other.render_normals);
    has_render_normals = other.has_render_normals;
    forget_built();
    // The source's built normals described vertices it has just handed over.
    other.forget_built();
}

void SceneMesh::forget_built() noexcept
{
    normals_built_ = false;
    render_normals_built_ = false;
    face_normals_.clear();
    render_vertices_.clear();
    all_normals_.clear();
}

namespace
{

// Twice the area times the unit normal of a face (zero for a degenerate one).
Point3 area_normal(const std::vector<Point3>& vertices, const Face& face)
{
    // The indices are not checked, so each must lie inside vertices. Corners (0,0,0), (2,0,0) and
    // (0,2,0) give (0,0,4) for an area of 2.
    const Point3& a = vertices[face.v[0]];
    const Point3& b = vertices[face.v[1]];
    const Point3& c = vertices[face.v[2]];
    return CrossProd(b - a, c - a);
}

} // namespace

void SceneMesh::buildNormals()
{
    face_normals_.resize(faces.size());
    for (size_t f = 0; f < faces.size(); ++f)
        face_normals_[f] = Normalize(area_normal(vertices, faces[f]));
    normals_built_ = true;
}

void SceneMesh::buildRenderNormals()
{
    const size_t count = vertices.size();
    render_vertices_.assign(count, RVertex());
    all_normals_.clear();
    // Offsets are kept instead of pointers, since push_back may move the normals while they are
    // gathered.
    std::vector<size_t> first(count, 0);
    if (has_render_normals)
    {
        assert(render_normals.size() == count);
        for (size_t i = 0; i < count; ++i)
        {
            // A larger count would lose its high bits when masked into rFlags below.
            assert(render_normals[i].size() <= NORCT_MASK);
            first[i] = all_normals_.size();
            for (const Point3& n : render_normals[i])
                all_normals_.push_back(RNormal{n});
        }
    }
    else
    {
        std::vector<Point3> sums(count);
        for (const Face& face : faces)
        {
            // Left unnormalised so that a larger face pulls the sum further towards its own
            // normal.
            const Point3 n = area_normal(vertices, face);
            for (unsigned int v : face.v)
                sums[v] += n;
        }
        for (size_t i = 0; i < count; ++i)
        {
            first[i] = all_normals_.size();
            // Opposed faces can also cancel to zero, which leaves no direction to normalise.
            if (sums[i].LengthSquared() > 0.0f)
                all_normals_.push_back(RNormal{Normalize(sums[i])});
        }
    }
    // Pointers into all_normals_ are taken only now that it no longer grows.
    for (size_t i = 0; i < count; ++i)
    {
        // A vertex's run ends where the next one starts: counts 2, 0 and 3 give offsets 0, 2, 2
        // and a total of 5.
        const size_t end = i + 1 < count ? first[i + 1] : all_normals_.size();
        const size_t n = end - first[i];
        RVertex& rv = render_vertices_[i];
        rv.rFlags = unsigned(n) & NORCT_MASK;
        if (n > 0)
            rv.rn = all_normals_[first[i]];
        // ern points at the whole run of n normals, the first of which is also in rn. It holds
        // until the next build or forget_built.
        rv.ern = n > 1 ? &all_normals_[first[i]] : nullptr;
    }
    render_normals_built_ = true;
}

const RVertex& SceneMesh::getRVert(int i) const
{
    static const RVertex none;
    if (!render_normals_built_ || i < 0 || size_t(i) >= render_vertices_.size())
        return none;
    return render_vertices_[size_t(i)];
}
