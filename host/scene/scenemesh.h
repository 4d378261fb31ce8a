#pragma once
// The scene model's triangle mesh.
//
// The mesh data are plain members that a loader or an importer fills; the SDK operations read
// them. Render normals are either given per vertex (any count from 0 to 255, so a vertex on a
// smoothing boundary can carry several, or none) or, when not given, built by
// buildRenderNormals as one smooth normal per vertex: the normalised area-weighted sum of the
// normals of the faces using it (a vertex no face uses, or only degenerate faces, gets none).
#include "hostsdk/mesh.h"

#include <vector>

class SceneMesh final : public Mesh
{
public:
    SceneMesh() = default;
    // Copies the data; what was built is built again on request.
    SceneMesh(const SceneMesh& other);
    SceneMesh& operator=(const SceneMesh& other);
    // Takes the data over (an importer hands its mesh on without a copy); what was built is
    // built again on request.
    SceneMesh(SceneMesh&& other) noexcept;
    SceneMesh& operator=(SceneMesh&& other) noexcept;

    std::vector<Point3> vertices;
    std::vector<Face> faces;
    std::vector<UVVert> texture_vertices;
    // Empty, or one entry per face (a mesh with texture coordinates).
    std::vector<TVFace> texture_faces;
    bool has_texture_faces = false;
    // When has_render_normals is set: one list per vertex.
    std::vector<std::vector<Point3>> render_normals;
    bool has_render_normals = false;

    bool normals_built() const { return normals_built_; }
    bool render_normals_built() const { return render_normals_built_; }
    const std::vector<Point3>& face_normals() const { return face_normals_; }

    int getNumVerts() const override { return int(vertices.size()); }
    const Point3& getVert(int i) const override { return vertices[size_t(i)]; }
    int getNumFaces() const override { return int(faces.size()); }
    const Face& getFace(int i) const override { return faces[size_t(i)]; }
    int getNumTVerts() const override { return int(texture_vertices.size()); }
    const UVVert& getTVert(int i) const override { return texture_vertices[size_t(i)]; }
    const TVFace* tvFaces() const override { return has_texture_faces ? texture_faces.data() : nullptr; }
    void buildNormals() override;
    void buildRenderNormals() override;
    const RVertex& getRVert(int i) const override;

private:
    void copy_data(const SceneMesh& other);
    void move_data(SceneMesh& other) noexcept;
    void forget_built() noexcept;

    bool normals_built_ = false;
    bool render_normals_built_ = false;
    std::vector<Point3> face_normals_;
    std::vector<RVertex> render_vertices_;
    std::vector<RNormal> all_normals_;
};
