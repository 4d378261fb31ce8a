#pragma once
// The error every reader and import step throws for a scene that cannot be read or does not
// describe a scene. what() is one line: "FILE: what is wrong", for example
// "scene.json: nodes[2].object.mesh.faces[5]: vertex index 9 out of range (8 vertices)".
#include <stdexcept>
#include <string>

class SceneError : public std::runtime_error
{
public:
    // what() is a C string: a NUL from the file (a buffer's URI, a name) would end the message
    // there, so it is written \x00, as the message printer writes every other control byte.
    explicit SceneError(const std::string& what) : std::runtime_error(without_nul(what)) {}
    explicit SceneError(const char* what) : std::runtime_error(what) {}

private:
    static std::string without_nul(const std::string& text)
    {
        if (text.find('\0') == std::string::npos)
            return text;
        std::string out;
        for (const char c : text)
            out += c == '\0' ? std::string("\\x00") : std::string(1, c);
        return out;
    }
};

// A merged mesh (skinmerge.h) past what one mesh record holds: the export fails, as the
// exporter's own refusal of such a mesh would.
class MeshLimitError : public SceneError
{
public:
    using SceneError::SceneError;
};
