#pragma once
// Transforms read from Assimp, and the turn that presents a Y-up source in the host's axes
// (right-handed, Z up).
//
// Assimp's matrices act on column vectors (translation in the fourth column); the host's
// Matrix3 acts on row vectors (translation in the fourth row), so one is the other's
// transpose. The turn C takes a source point (x, y, z) to (x, -z, y): source up (+Y) becomes
// +Z, and a figure facing +Z (the glTF convention) faces -Y. Every transform T of the source,
// from a node's local space to its parent's, is presented as C^-1 * T * C, so that local
// spaces, keys and bind transforms all speak the host's axes, and world points are p * C.
#include "hostsdk/matrix3.h"
#include "hostsdk/point3.h"

#include <assimp/matrix4x4.h>
#include <assimp/vector3.h>

#include <string>

struct aiScene;

Matrix3 to_matrix3(const aiMatrix4x4& m);
inline Point3 to_point3(const aiVector3D& v)
{
    return {v.x, v.y, v.z};
}

// The source's up axis, as far as the file says.
enum class SourceUp
{
    y,
    z,
    other, // X or a negative axis: presented as stored
};

class AxisConversion
{
public:
    // With turn false every operation is the identity.
    explicit AxisConversion(bool turn);

    bool turns() const { return turn_; }
    // C^-1 * m * C.
    Matrix3 transform(const Matrix3& m) const;
    // p * C.
    Point3 point(const Point3& p) const;

private:
    bool turn_;
    Matrix3 c_;
    Matrix3 c_inverse_;
};

// What a scene's metadata and format say about its up axis: glTF is Y up; FBX says so in
// its global settings (UpAxis, UpAxisSign); COLLADA in <up_axis> (Y_UP when absent).
SourceUp fbx_up_axis(const aiScene& scene);
SourceUp collada_up_axis(const std::string& path);
