/*
 * Transposes Assimp matrices into the host's row-vector form, turns Y-up transforms and points to
 * Z up, and finds which axis an FBX scene or a COLLADA document declares as up. Both lookups fall
 * back to Y when the source says nothing. AxisConversion holds the turn and its inverse from
 * construction on, and applies neither when built with turn false.
 */
#include "host/import/importaxes.h"

#include <assimp/scene.h>

#include <fstream>
#include <string>

Matrix3 to_matrix3(const aiMatrix4x4& m)
{
    return Matrix3(Point3(m.a1, m.b1, m.c1), Point3(m.a2, m.b2, m.c2), Point3(m.a3, m.b3, m.c3),
                   Point3(m.a4, m.b4, m.c4));
}

AxisConversion::AxisConversion(bool turn)
    : turn_(turn), c_(Point3(1, 0, 0), Point3(0, 0, 1), Point3(0, -1, 0), Point3(0, 0, 0)),
      c_inverse_(Point3(1, 0, 0), Point3(0, 0, -1), Point3(0, 1, 0), Point3(0, 0, 0))
{
}

Matrix3 AxisConversion::transform(const Matrix3& m) const
{
    return turn_ ? c_inverse_ * m * c_ : m;
}

Point3 AxisConversion::point(const Point3& p) const
{
    return turn_ ? Point3(p.x, -p.z, p.y) : p;
}

SourceUp fbx_up_axis(const aiScene& scene)
{
    // These defaults survive a missing table or key, because Get writes a value only on success.
    int axis = 1;
    int sign = 1;
    if (scene.mMetaData)
    {
        scene.mMetaData->Get("UpAxis", axis);
        scene.mMetaData->Get("UpAxisSign", sign);
    }
    if (sign > 0 && axis == 1)
        return SourceUp::y;
    if (sign > 0 && axis == 2)
        return SourceUp::z;
    return SourceUp::other;
}

SourceUp collada_up_axis(const std::string& path)
{
    // <up_axis> sits in <asset> at the top of the document; 64 KB reach it in any file.
    std::ifstream in(path, std::ios::binary);
    std::string head(65536, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    // A file that cannot be opened leaves head empty, and so gives Y.
    head.resize(size_t(in.gcount()));
    const size_t open = head.find("<up_axis>");
    if (open == std::string::npos)
        return SourceUp::y;
    const size_t begin = head.find_first_not_of(" \t\r\n", open + 9);
    if (begin == std::string::npos)
        return SourceUp::y;
    if (head.compare(begin, 4, "Z_UP") == 0)
        return SourceUp::z;
    if (head.compare(begin, 4, "X_UP") == 0)
        return SourceUp::other;
    return SourceUp::y;
}
