#pragma once
// The source scene at one moment, in the host's axes: at bind, its skinned meshes as the host
// presents them at rest (description.h, BindShape; a glTF skin in the pose its skinning gives
// at rest) and its joints at their bind transforms (a glTF skin's at their rest transforms; a
// skin with given binds, description.h, as stored and at its binds whatever the format);
// at a time of the clip, the vertices by the source's linear blend skinning and the joints
// where its curves put them.
#include "host/import/description/sourcepose.h"
#include "host/import/present/weldrecord.h"
#include "host/tools/pose.h"

class SourcePlacer
{
public:
    // The bind pose (bind true), or the record's clip `seconds` after its start.
    SourcePlacer(const SourceRecord& record, bool bind, double seconds);

    // Vertex `vertex` of a primitive of the mesh on description node `node`.
    Vec3 vertex(int node, const source::Primitive& primitive, size_t vertex) const;
    // The origin of joint `joint` (an index into the skin's joints) of the skin on `node`.
    Vec3 joint(int node, size_t joint) const;

private:
    Vec3 host_point(const source::Vec3& p) const;
    const source::Skin& skin_of(int node) const;

    const SourceRecord& record_;
    bool bind_;
    source::Pose pose_; // the rest pose at bind
};
