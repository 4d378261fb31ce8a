#pragma once
// Assimp 5.2 converts a COLLADA file's <unit> u by a scale S(u) on its root node and divides
// the bone offset matrices by the unit too (S(1/u) * inverse bind), so that its own skinning,
// bone world times offset, places the mesh at the file's size and displaced from the skeleton
// it has converted to metres. A test that takes Assimp's skinning as its reference takes the
// offsets back first, as the importer does (host/import/assimp/assimpmeshes.cpp).
#include <assimp/scene.h>

#include <cmath>

namespace quorv_test
{

// The bone's offset matrix with Assimp's unit factor taken back, for a COLLADA scene (the
// root's uniform scale is the unit); any other offset as Assimp gives it.
inline aiMatrix4x4 unit_offset(const aiScene& scene, const aiBone& bone, bool collada)
{
    const aiMatrix4x4& root = scene.mRootNode->mTransformation;
    const double unit = std::cbrt(std::fabs(double(root.Determinant())));
    const double scale = std::cbrt(std::fabs(double(bone.mOffsetMatrix.Determinant())));
    if (!collada || !(unit > 0) || std::fabs(unit - 1) < 1e-6 || !(std::fabs(scale * unit - 1) < 1e-3))
        return bone.mOffsetMatrix;
    aiMatrix4x4 to_metres;
    to_metres.a1 = to_metres.b2 = to_metres.c3 = float(unit);
    return to_metres * bone.mOffsetMatrix;
}

} // namespace quorv_test
