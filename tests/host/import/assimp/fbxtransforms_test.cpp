// What the Assimp reader corrects from an FBX file's own records, on a file small enough to
// work out by hand: a mesh node turned a quarter about X, whose geometric transform (5 up its
// Z, a quarter about Z) moves its triangle and not its child.
#include "host/import/assimp/assimploader.h"
#include "host/import/description/sourcemath.h"
#include "host/import/description/sourcepose.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr const char* kGeometricFile = R"(; FBX 7.4.0 project file
FBXHeaderExtension:  {
	FBXHeaderVersion: 1003
	FBXVersion: 7400
}
Objects:  {
	Geometry: 100, "Geometry::tri", "Mesh" {
		Vertices: *9 {
			a: 0,0,0,1,0,0,0,1,0
		}
		PolygonVertexIndex: *3 {
			a: 0,1,-3
		}
		GeometryVersion: 124
	}
	Model: 200, "Model::box", "Mesh" {
		Version: 232
		Properties70:  {
			P: "Lcl Translation", "Lcl Translation", "", "A",2,0,0
			P: "Lcl Rotation", "Lcl Rotation", "", "A",90,0,0
			P: "GeometricTranslation", "Vector3D", "Vector", "",0,0,5
			P: "GeometricRotation", "Vector3D", "Vector", "",0,0,90
		}
	}
	Model: 300, "Model::child", "Null" {
		Version: 232
		Properties70:  {
			P: "Lcl Translation", "Lcl Translation", "", "A",1,0,0
		}
	}
}
Connections:  {
	C: "OO",200,0
	C: "OO",100,200
	C: "OO",300,200
}
)";

void expect_point(const source::Vec3& p, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-5f) << what;
    EXPECT_NEAR(p.y, y, 1e-5f) << what;
    EXPECT_NEAR(p.z, z, 1e-5f) << what;
}

TEST(FbxTransforms, AGeometricTransformMovesTheNodesMeshAndNotItsChildren)
{
    quorv_test::TempDir folder;
    quorv_test::write_file(folder.file("geometric.fbx"), kGeometricFile);
    const source::Description d = read_scene_through_assimp(folder.file("geometric.fbx"));
    ASSERT_EQ(d.nodes.size(), 2u);
    const source::Pose rest(d, -1, 0);
    const source::Node& box = d.nodes[0];
    ASSERT_GE(box.mesh, 0);
    expect_point({box.matrix.m[12], box.matrix.m[13], box.matrix.m[14]}, 2, 0, 0,
                 "the node keeps its own place");
    // The child: the box's place plus the turned (1, 0, 0), which a quarter about X leaves alone.
    expect_point({rest.world(1).m[12], rest.world(1).m[13], rest.world(1).m[14]}, 3, 0, 0, "the child");
    // The triangle's (1, 0, 0): a quarter about Z to (0, 1, 0), 5 up to (0, 1, 5), then the
    // node's quarter about X to (0, -5, 1) and its place to (2, -5, 1).
    const source::Primitive& triangle = d.meshes[size_t(box.mesh)].primitives.at(0);
    bool found = false;
    for (const source::Vec3& v : triangle.positions)
    {
        const source::Vec3 world = source::transform_point(rest.world(0), v);
        found = found || (std::fabs(world.x - 2) < 1e-5f && std::fabs(world.y + 5) < 1e-5f &&
                          std::fabs(world.z - 1) < 1e-5f);
    }
    EXPECT_TRUE(found) << "the triangle's corner lies where the geometric transform puts it";
    ASSERT_EQ(d.notes.size(), 1u);
    EXPECT_EQ(d.notes[0], "FBX geometric transforms applied to their nodes' meshes alone: box");
}

} // namespace
