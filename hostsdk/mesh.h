#pragma once
// A triangle mesh as the host shows it to a plug-in.
#include "hostsdk/api.h"
#include "hostsdk/point3.h"

using MtlID = unsigned short;

// A triangle: three vertex indices, a smoothing-group word and a flags word whose upper
// 16 bits hold the material id.
class Face
{
public:
    unsigned int v[3] = {0, 0, 0};
    unsigned int smGroup = 0;
    unsigned int flags = 0;

    MtlID getMatID() const { return MtlID(flags >> 16); }
    void setMatID(MtlID id) { flags = (flags & 0xFFFFu) | (unsigned int)(id) << 16; }
    unsigned int getVert(int corner) const { return v[corner]; }
};

// The texture-vertex indices of one face, corner for corner.
class TVFace
{
public:
    unsigned int t[3] = {0, 0, 0};
    unsigned int getTVert(int corner) const { return t[corner]; }
};

class RNormal
{
public:
    Point3 normal;
    const Point3& getNormal() const { return normal; }
};

// The low 8 bits of a render vertex's flags hold how many normals it carries.
constexpr unsigned int NORCT_MASK = 0xFFu;

// A render vertex: the normals the renderer would use at one mesh vertex. With one normal it
// is rn; with several, rn holds the first and ern points at all of them (count entries).
class RVertex
{
public:
    unsigned int rFlags = 0;
    RNormal rn;
    const RNormal* ern = nullptr;

    int normalCount() const { return int(rFlags & NORCT_MASK); }
};

class HOSTSDK_API Mesh
{
public:
    virtual ~Mesh();

    virtual int getNumVerts() const = 0;
    virtual const Point3& getVert(int i) const = 0;
    virtual int getNumFaces() const = 0;
    virtual const Face& getFace(int i) const = 0;

    // Texture vertices and texture faces. A mesh without texture coordinates has no texture
    // faces (tvFaces() is null); otherwise tvFaces() holds getNumFaces() entries whose indices
    // are below getNumTVerts().
    virtual int getNumTVerts() const = 0;
    virtual const UVVert& getTVert(int i) const = 0;
    virtual const TVFace* tvFaces() const = 0;

    // Builds the face and vertex normals.
    virtual void buildNormals() = 0;
    // Builds the render vertices; until then every render vertex carries no normal.
    virtual void buildRenderNormals() = 0;
    // Render vertex i, for i below getNumVerts().
    virtual const RVertex& getRVert(int i) const = 0;
};
