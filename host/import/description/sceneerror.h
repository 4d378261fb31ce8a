#pragma once
// The error every reader and import step throws for a scene that cannot be read or does not
// describe a scene. what() is one line: "FILE: what is wrong", for example
// "scene.json: nodes[2].object.mesh.faces[5]: vertex index 9 out of range (8 vertices)".
#include <stdexcept>

class SceneError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A merged mesh (skinmerge.h) past what one mesh record holds: the export fails, as the
// exporter's own refusal of such a mesh would.
class MeshLimitError : public SceneError
{
public:
    using SceneError::SceneError;
};
