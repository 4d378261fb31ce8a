/*
 * Exercises ExportMesh::extract, which turns a skinned node's triangle mesh into export vertices,
 * texture coordinates, normals, bones and indices. Most tests fill the mesh of a Skinned fixture,
 * call skin() to place it in the scene, and then extract. They pin down when a vertex is split
 * because its texture coordinates differ, how normals are chosen, and which message a bad input
 * gives. A plain reference version of the splitting is compared with the real one on random
 * meshes.
 */
#include "exporttest.h"

#include "hostsdk/sdk.h"
#include "quorvexport/exportmesh.h"
#include "quorvexport/quorvexport.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

using export_test::DebugCapture;

namespace
{

Face face(unsigned a, unsigned b, unsigned c, unsigned short material = 0)
{
    Face f;
    f.v[0] = a;
    f.v[1] = b;
    f.v[2] = c;
    f.setMatID(material);
    return f;
}

TVFace tvface(unsigned a, unsigned b, unsigned c)
{
    TVFace t;
    t.t[0] = a;
    t.t[1] = b;
    t.t[2] = c;
    return t;
}

// A node "Body" under the root skinned to one bone "Bone" (bound at the identity), every skin
// vertex on that bone with its mesh position as offset.
struct Skinned
{
    // Declared before the two node references, because members are initialised in this order and
    // both nodes are made by the scene.
    Scene scene;
    SceneNode& bone = scene.add_node("Bone");
    SceneNode& body = scene.add_node("Body");
    SceneMesh mesh;
    // Null until skin() has run.
    PhysiqueModifier* physique = nullptr;
    ExportStats before;

    // Call it once the mesh is filled: it makes one skin vertex for each mesh vertex present at
    // that moment, and extraction rejects a node whose two counts differ.
    void skin()
    {
        physique = &export_test::skin_node(scene, body, mesh);
        physique->set_bind(&bone, Matrix3(1));
        for (const Point3& p : mesh.vertices)
            physique->vertices.push_back(PhysiqueVertex{&bone, p});
    }
    // Evaluates the body at time 0 and extracts it the way the exporter would, returning 0 on
    // success and 1 on failure.
    int extract(ExportMesh& out)
    {
        QuorvExport exporter;
        bool temporary = false;
        TriObject* tri = exporter.eval_tri_object(&body, 0, temporary);
        const int result = out.extract(tri, before, &body);
        // An object made just for this evaluation belongs to the caller. It is given back only
        // after extract has read it, and on failure too.
        if (temporary)
            tri->DeleteThis();
        return result;
    }
};

// The worked example: 4 vertices, faces (0, 1, 2) and (0, 2, 3); vertex 0 meets (0, 0) in the
// first face and (0.5, 0) in the second.
void worked_example(SceneMesh& mesh)
{
    mesh.vertices = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)};
    mesh.faces = {face(0, 1, 2), face(0, 2, 3)};
    mesh.texture_vertices = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0.5f, 0, 0), Point3(0, 1, 0)};
    // Texture faces run parallel to the faces. In the second, vertex 0 takes coordinate 3, (0.5,
    // 0), while vertex 2 takes coordinate 2, (1, 1), as it did in the first.
    mesh.texture_faces = {tvface(0, 1, 2), tvface(3, 2, 4)};
    mesh.has_texture_faces = true;
}

std::vector<uint16_t> indices_of(const ExportMesh& m)
{
    return std::vector<uint16_t>(m.indices.data(), m.indices.data() + m.indices.count());
}

} // namespace

TEST(Extract, TextureSplitWorkedExample)
{
    Skinned s;
    worked_example(s.mesh);
    s.skin();
    ExportMesh m;
    ASSERT_EQ(s.extract(m), 0);
    // Corners are visited last to first. Face 0 gives 2, 1, 0. Face 1 gives 3, then 2 again since
    // its coordinate is unchanged, then vertex 0 with a new coordinate, which becomes the copy at
    // index 4.
    EXPECT_EQ(indices_of(m), (std::vector<uint16_t>{2, 1, 0, 3, 2, 4}));
    // The second coordinate is stored as 1 - v: vertex 0 at (0, 0) becomes (0, 1), and its copy at
    // (0.5, 0) becomes (0.5, 1).
    const float expected_uv[5][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0.5f, 1}};
    ASSERT_EQ(m.uvs.count(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(m.uvs.data()[i].u, expected_uv[i][0]) << i;
        EXPECT_EQ(m.uvs.data()[i].v, expected_uv[i][1]) << i;
    }
    ASSERT_EQ(m.verts.count(), 5);
    ASSERT_EQ(m.normals.count(), 5);
    ASSERT_EQ(m.vert_bones.count(), 5);
    // The copy differs from vertex 0 in its texture coordinate only; position, normal and bone
    // must match it.
    EXPECT_EQ(std::memcmp(&m.verts.data()[4], &m.verts.data()[0], sizeof(ExportVert)), 0);
    EXPECT_EQ(m.normals.data()[4], m.normals.data()[0]);
    EXPECT_EQ(m.vert_bones.data()[4], m.vert_bones.data()[0]);
    EXPECT_EQ(m.verts.data()[0].w, 1.0f);
    // The "before" figures count the source mesh, so the vertex added by splitting isn't in them.
    EXPECT_EQ(s.before.vert_count, 4);
    EXPECT_EQ(s.before.face_count, 2);
    // Each skin interface that extraction obtained must have been released, and released
    // correctly.
    EXPECT_EQ(s.physique->outstanding_interfaces(), 0);
    EXPECT_EQ(s.physique->bad_releases(), 0);
}

TEST(Extract, WithoutTextureFacesNothingSplitsAndEveryCoordinateIsMinusOneTwo)
{
    Skinned s;
    worked_example(s.mesh);
    s.mesh.has_texture_faces = false;
    s.mesh.texture_faces.clear();
    s.mesh.faces[0].setMatID(9);
    s.mesh.faces[1].setMatID(8);
    s.skin();
    ExportMesh m;
    ASSERT_EQ(s.extract(m), 0);
    EXPECT_EQ(indices_of(m), (std::vector<uint16_t>{2, 1, 0, 3, 2, 0})); // corners reversed
    ASSERT_EQ(m.uvs.count(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(m.uvs.data()[i].u, -1.0f);
        // An unset coordinate starts as (-1, -1), and the flip applies to it as well: 1 - (-1) =
        // 2.
        EXPECT_EQ(m.uvs.data()[i].v, 2.0f);
    }
    ASSERT_EQ(m.face_groups.count(), 2);
    // Both groups agree with the material number modulo 8: 9 gives 1 and 8 gives 0.
    EXPECT_EQ(m.face_groups.data()[0], 1); // material 9
    EXPECT_EQ(m.face_groups.data()[1], 0); // material 8
}

TEST(Extract, CoordinatesCompareByValueWithNaNEqualAndTheFirstRecordedMatchWins)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Skinned s;
    // One triangle repeated: vertex 2 (the first corner visited) meets, in face order,
    // (0.25, 0), (0.5, 0), (0.25, -0) and (NaN, 0).
    s.mesh.vertices = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)};
    s.mesh.faces = {face(0, 1, 2), face(0, 1, 2), face(0, 1, 2), face(0, 1, 2)};
    s.mesh.texture_vertices = {Point3(0.25f, 0, 0), Point3(0.5f, 0, 0), Point3(0.25f, -0.0f, 0),
                               Point3(nan, 0, 0), Point3(0, 0, 0)};
    s.mesh.texture_faces = {tvface(4, 4, 0), tvface(4, 4, 1), tvface(4, 4, 2), tvface(4, 4, 3)};
    s.mesh.has_texture_faces = true;
    s.skin();
    ExportMesh m;
    ASSERT_EQ(s.extract(m), 0);
    // (0.5, 0) makes copy 3; -0 equals +0, so (0.25, -0) reuses vertex 2; NaN matches the
    // first recorded pair of vertex 2, which is vertex 2 itself.
    EXPECT_EQ(indices_of(m), (std::vector<uint16_t>{2, 1, 0, 3, 1, 0, 2, 1, 0, 2, 1, 0}));
    // Only (0.5, 0) added a vertex to the original three.
    EXPECT_EQ(m.verts.count(), 4);
    EXPECT_EQ(m.uvs.data()[2].v, 1.0f); // flipped after the comparisons
    EXPECT_EQ(m.uvs.data()[3].u, 0.5f);
}

TEST(Extract, RenderNormalsGiveOneDefinedNormalPerVertex)
{
    Skinned s;
    // Two triangles in the z = 0 plane, and vertex 4 that no face uses.
    s.mesh.vertices = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(1, 1, 0), Point3(5, 5, 5)};
    s.mesh.faces = {face(0, 1, 2), face(1, 3, 2)};
    s.mesh.render_normals = {{Point3(0, 0, 1)},                  // one: taken as it is
                             {Point3(1, 0, 0), Point3(0, 1, 0)}, // several: their normalised average
                             {},                                 // none: from the faces using it
                             {Point3(1, 0, 0), Point3(-1, 0, 0)}, // cancelling: the first
                             {}};                                // none and no face: zero
    s.mesh.has_render_normals = true;
    s.skin();
    ExportMesh m;
    ASSERT_EQ(s.extract(m), 0);
    // The average of (1, 0, 0) and (0, 1, 0) is (0.5, 0.5, 0); scaled to length one, both
    // components become the square root of 0.5.
    const float h = std::sqrt(0.5f);
    // Vertex 2 has no render normal of its own, but both triangles using it face +z. The two
    // normals of vertex 3 add up to zero and can't be normalised, so the first is expected.
    const Point3 expected[] = {Point3(0, 0, 1), Point3(h, h, 0), Point3(0, 0, 1), Point3(1, 0, 0), Point3(0, 0, 0)};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(m.normals.data()[i].x, expected[i].x, 1e-6) << i;
        EXPECT_NEAR(m.normals.data()[i].y, expected[i].y, 1e-6) << i;
        EXPECT_NEAR(m.normals.data()[i].z, expected[i].z, 1e-6) << i;
    }
}

TEST(Extract, ExtractingAgainLeavesOnlyTheSecondExtraction)
{
    Skinned s;
    worked_example(s.mesh);
    s.skin();
    ExportMesh m;
    ASSERT_EQ(s.extract(m), 0);
    BoneRecord* first_bone = m.bones.data()[0];
    (void)first_bone;
    // Extracts into the same mesh without clearing it first. The counts below would double if the
    // second run appended to the first.
    ASSERT_EQ(s.extract(m), 0);
    EXPECT_EQ(m.bones.count(), 1);
    EXPECT_EQ(m.verts.count(), 5);
    EXPECT_EQ(m.indices.count(), 6);
    EXPECT_EQ(m.face_groups.count(), 2);
    // The vertices must point at the bone record of the second run, not at one from the first.
    EXPECT_EQ(m.vert_bones.data()[0], m.bones.data()[0]);
}

// The texture pass as first described: the recorded pairs searched from the first to the last.
TEST(Extract, SplittingGivesTheSameVerticesAsSearchingEveryRecordedPair)
{
    // A fixed seed repeats the same draws on each run, so a failing round can be reproduced.
    std::mt19937 random(11);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // So few values make repeated coordinates common, and the two zeros and NaN bring in the cases
    // where equal values have different bits.
    const float values[] = {0.0f, -0.0f, 0.5f, 1.0f, nan};
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        Skinned s;
        const int vertex_count = 3 + int(random() % 60);
        // The x position is the vertex's own index, which lets the last check read off the source
        // of each copy.
        for (int i = 0; i < vertex_count; ++i)
            s.mesh.vertices.push_back(Point3(float(i), 0, 0));
        for (int t = 0; t < 30; ++t)
            s.mesh.texture_vertices.push_back(Point3(values[random() % 5], values[random() % 5], 0));
        const int face_count = 1 + int(random() % 200);
        for (int f = 0; f < face_count; ++f)
        {
            s.mesh.faces.push_back(face(random() % vertex_count, random() % vertex_count, random() % vertex_count));
            s.mesh.texture_faces.push_back(tvface(random() % 30, random() % 30, random() % 30));
        }
        s.mesh.has_texture_faces = true;
        s.skin();
        ExportMesh m;
        ASSERT_EQ(s.extract(m), 0);

        // Reference.
        struct UV
        {
            float u, v;
        };
        // Starts at (-1, -1), so a vertex that no face uses keeps the default pair and ends up as
        // (-1, 2) after the flip.
        std::vector<UV> uvs(size_t(vertex_count), UV{-1, -1});
        // `use` counts the coordinates recorded per vertex. The two pair lists run in parallel:
        // the source vertex, and the export vertex that holds the coordinate.
        std::vector<int> use(static_cast<size_t>(vertex_count)), pair_vertex, pair_index;
        std::vector<int> source(static_cast<size_t>(vertex_count));
        for (int i = 0; i < vertex_count; ++i)
            source[size_t(i)] = i;
        std::vector<uint16_t> indices;
        // NaN equals any value here, so matching isn't transitive: it matches both 0.5 and 1,
        // although those differ from each other. That is why the order of the search decides the
        // result.
        auto same = [](float a, float b) { return a == b || std::isnan(a) || std::isnan(b); };
        for (int f = 0; f < face_count; ++f)
            for (int p = 0; p < 3; ++p)
            {
                const int d = int(s.mesh.faces[size_t(f)].v[2 - p]);
                const Point3 tv = s.mesh.texture_vertices[s.mesh.texture_faces[size_t(f)].t[2 - p]];
                // The first coordinate a vertex meets goes into the vertex itself, without a
                // search or a copy.
                if (use[size_t(d)] == 0)
                {
                    uvs[size_t(d)] = {tv.x, tv.y};
                    ++use[size_t(d)];
                    pair_vertex.push_back(d);
                    pair_index.push_back(d);
                    indices.push_back(uint16_t(d));
                    continue;
                }
                int found = -1;
                // Stops at the first match, so the earliest recorded pair wins when a NaN fits
                // several.
                for (size_t e = 0; e < pair_vertex.size() && found < 0; ++e)
                    if (pair_vertex[e] == d && same(uvs[size_t(pair_index[e])].u, tv.x) &&
                        same(uvs[size_t(pair_index[e])].v, tv.y))
                        found = pair_index[e];
                if (found < 0)
                {
                    // The size before the push is the index of the new copy. With 10 vertices and
                    // no copies yet, the first one is number 10.
                    found = int(uvs.size());
                    uvs.push_back({tv.x, tv.y});
                    source.push_back(d);
                    ++use[size_t(d)];
                    pair_vertex.push_back(d);
                    pair_index.push_back(found);
                }
                indices.push_back(uint16_t(found));
            }
        EXPECT_EQ(indices_of(m), indices);
        ASSERT_EQ(m.verts.count(), int(uvs.size()));
        for (size_t i = 0; i < uvs.size(); ++i)
        {
            // The reference flips v only now, because the comparisons above work on the
            // coordinates as the mesh gives them.
            const float flipped = 1.0f - uvs[i].v;
            // Bytes are compared because NaN is unequal even to itself and == can't tell -0 from
            // +0.
            EXPECT_EQ(std::memcmp(&m.uvs.data()[i].u, &uvs[i].u, 4), 0) << i;
            EXPECT_EQ(std::memcmp(&m.uvs.data()[i].v, &flipped, 4), 0) << i;
            EXPECT_EQ(m.verts.data()[i].x, float(source[i])) << i;
        }
    }
}

TEST(Extract, BadInputFailsTheNodeWithAMessageNamingIt)
{
    struct Case
    {
        const char* what;
        void (*spoil)(Skinned&);
        const char* message;
    };
    const Case cases[] = {
        {"skin has fewer vertices than the mesh", [](Skinned& s) { s.physique->vertices.pop_back(); },
         "node \"Body\": its skin has 3 vertices but its mesh has 4"},
        {"skin has more vertices than the mesh",
         [](Skinned& s) { s.physique->vertices.push_back(PhysiqueVertex{&s.bone, Point3()}); },
         "node \"Body\": its skin has 5 vertices but its mesh has 4"},
        {"vertex without a vertex interface", [](Skinned& s) { s.physique->vertices[2].reset(); },
         "node \"Body\": skin vertex 2 has no vertex interface"},
        {"vertex bound to no bone", [](Skinned& s) { s.physique->vertices[1]->bone = nullptr; },
         "node \"Body\": skin vertex 1 is bound to no bone"},
        {"vertex bound to a node the skin does not list",
         [](Skinned& s) { s.physique->vertices[3]->bone = &s.scene.add_node("Stray"); },
         "node \"Body\": skin vertex 3 is bound to \"Stray\", which is not one of the skin's bones"},
        {"no export interface", [](Skinned& s) { s.physique->offers_export_interface = false; },
         "node \"Body\": its Physique modifier offers no export interface"},
        {"no context", [](Skinned& s) { s.physique->offers_context = false; },
         "node \"Body\": its Physique modifier offers no skin context for it"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Skinned s;
        worked_example(s.mesh);
        // The skin must exist before spoil runs, since these cases change the Physique modifier
        // that skin() creates.
        s.skin();
        c.spoil(s);
        DebugCapture debug;
        ExportMesh m;
        EXPECT_EQ(s.extract(m), 1);
        EXPECT_EQ(debug.text(), std::string("QuorvExport: ") + c.message + "\n");
        // A failure partway through must still release what was obtained up to then.
        EXPECT_EQ(s.physique->outstanding_interfaces(), 0);
        EXPECT_EQ(s.physique->bad_releases(), 0);
    }
}

TEST(Extract, BadMeshDataFailsTheNodeWithoutReadingOutsideIt)
{
    struct Case
    {
        const char* what;
        void (*spoil)(SceneMesh&);
        const char* message;
    };
    // Each index is checked against its count, and the largest valid one is the count less one:
    // with five texture vertices, index 5 is already outside.
    const Case cases[] = {
        {"face vertex out of range", [](SceneMesh& m) { m.faces[1].v[2] = 99; },
         "node \"Body\": face 1 uses vertex 99 of 4"},
        {"texture vertex out of range", [](SceneMesh& m) { m.texture_faces[0].t[1] = 5; },
         "node \"Body\": texture face 0 uses texture vertex 5 of 5"},
        {"no faces", [](SceneMesh& m) { m.faces.clear(), m.texture_faces.clear(); }, "node \"Body\" has no faces"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Skinned s;
        worked_example(s.mesh);
        // The reverse order of the test above: the mesh is spoiled first, so that skin() places
        // the damaged one in the scene.
        c.spoil(s.mesh);
        s.skin();
        DebugCapture debug;
        ExportMesh m;
        EXPECT_EQ(s.extract(m), 1);
        EXPECT_EQ(debug.text(), std::string("QuorvExport: ") + c.message + "\n");
    }
}

TEST(Extract, NodeWithoutTriangleFormFails)
{
    Skinned s;
    // Built by hand because skin() would put in a triangle mesh; here the Physique modifier sits
    // on a helper object instead.
    auto derived = std::make_unique<SceneDerivedObject>(std::make_unique<SceneHelperObject>(s.scene.ledger()),
                                                        s.scene.ledger());
    auto& physique = static_cast<PhysiqueModifier&>(derived->add_modifier(std::make_unique<PhysiqueModifier>()));
    physique.set_bind(&s.bone, Matrix3(1));
    s.body.set_object(std::move(derived));
    DebugCapture debug;
    ExportMesh m;
    EXPECT_EQ(s.extract(m), 1);
    EXPECT_EQ(debug.text(), "QuorvExport: node \"Body\" cannot be turned into a triangle mesh\n");
}

TEST(Extract, MoreThan65536VerticesAfterSplittingFailsNamingTheCount)
{
    Skinned s;
    // 16,401 vertices, each meeting four distinct texture coordinates: 65,604 export vertices.
    const unsigned n = 16401;
    for (unsigned i = 0; i < n; ++i)
        s.mesh.vertices.push_back(Point3(float(i), 0, 0));
    // Each pass covers all the vertices once with a single coordinate, three per triangle, as
    // 16401 is divisible by 3. The first pass fills the vertices themselves and the other three
    // make copies: 16401 + 3 * 16401 = 65604. Indices have 16 bits, so 65536 vertices are the most
    // they can address.
    for (unsigned k = 0; k < 4; ++k)
    {
        s.mesh.texture_vertices.push_back(Point3(float(k), 0, 0));
        for (unsigned i = 0; i < n; i += 3)
        {
            s.mesh.faces.push_back(face(i, i + 1, i + 2));
            s.mesh.texture_faces.push_back(tvface(k, k, k));
        }
    }
    s.mesh.has_texture_faces = true;
    s.skin();
    DebugCapture debug;
    ExportMesh m;
    EXPECT_EQ(s.extract(m), 1);
    EXPECT_EQ(debug.text(),
              "QuorvExport: node \"Body\" needs 65604 vertices after texture splitting; a mesh holds at most 65536\n");
}
