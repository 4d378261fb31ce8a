/*
 * Builds a host scene from a JSON document and refuses malformed input with a SceneError that
 * names the file and, past the parser, the field. The text is parsed whole, then Loader makes two
 * passes over the nodes: the first creates them and checks the hierarchy's depth, the second fills
 * in transforms, controllers and objects, whose references may name any node. Field pairs a JSON
 * value with its path and does the type and range checks, so the readers mostly chain its calls.
 * Array sizes and object types are checked before elements are read.
 */
#include "host/import/json/jsonscene.h"

#include "host/import/description/hierarchydepth.h"
#include "host/import/description/inputfile.h"
#include "host/scene/physique.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <optional>

using json = nlohmann::json;

namespace
{

// Radians per degree: 90 degrees times this is about 1.5708.
constexpr float kDegrees = 3.14159265358979323846f / 180.0f;

// A value in the file and where it is. Every complaint about the file goes through fail(), so
// every message names the file and the field the same way.
class Field
{
public:
    Field(const json& value, std::string path, const std::string& file)
        : value_(value), path_(std::move(path)), file_(file)
    {
    }

    const json& value() const { return value_; }
    const std::string& path() const { return path_; }
    bool is_null() const { return value_.is_null(); }

    // Never returns, so callers can use it as the last statement of a failing branch. A bad parent
    // in the fourth node is reported at "nodes[3].parent".
    [[noreturn]] void fail(const std::string& what) const
    {
        throw SceneError(file_ + ": " + (path_.empty() ? std::string("top level") : path_) + ": " + what);
    }

    // Objects.
    void expect_object(std::initializer_list<const char*> allowed) const
    {
        if (!value_.is_object())
            fail("expected an object");
        // An unknown key is an error, so a misspelt optional field is reported and not silently
        // taken as absent.
        for (const auto& item : value_.items())
        {
            bool known = false;
            for (const char* name : allowed)
                known = known || item.key() == name;
            if (!known)
                member_field(item.key()).fail("unknown field");
        }
    }
    // contains is false for a value that is not an object, so has, member and optional can be
    // called on any value; member then reports a missing field.
    bool has(const char* key) const { return value_.contains(key); }
    Field member(const char* key) const
    {
        if (!value_.contains(key))
            fail(std::string("missing field '") + key + "'");
        return member_field(key);
    }
    // Absent and null differ: a key present with null yields a Field, and callers that give null a
    // meaning ask is_null themselves.
    std::optional<Field> optional(const char* key) const
    {
        if (!value_.contains(key))
            return std::nullopt;
        return member_field(key);
    }

    // Arrays.
    size_t array_size() const
    {
        if (!value_.is_array())
            fail("expected an array");
        return value_.size();
    }
    size_t array_size(size_t expected) const
    {
        const size_t size = array_size();
        if (size != expected)
            fail("expected " + std::to_string(expected) + " entries, found " + std::to_string(size));
        return size;
    }
    // Callers must keep i below array_size(), because the const operator[] checks no bounds.
    Field element(size_t i) const { return Field(value_[i], path_ + "[" + std::to_string(i) + "]", file_); }

    // Scalars.
    // Any integer, values beyond the range of long long clamped to its ends (so that they are
    // reported as out of range, never wrapped).
    long long as_any_integer() const
    {
        // nlohmann stores a number written with a fraction or exponent as a float, so 1.0 is
        // refused here.
        if (!value_.is_number_integer())
            fail("expected an integer");
        // nlohmann keeps non-negative integers as unsigned. 18446744073709551615 would turn into
        // -1 in a plain cast; clamped, it becomes 9223372036854775807 and fails the callers' range
        // checks.
        if (value_.is_number_unsigned())
            return (long long)std::min<unsigned long long>(value_.get<unsigned long long>(),
                                                           std::numeric_limits<long long>::max());
        return value_.get<long long>();
    }
    // Both ends are included.
    long long as_integer(long long low, long long high) const
    {
        const long long v = as_any_integer();
        if (v < low || v > high)
            fail(std::to_string(v) + " out of range (" + std::to_string(low) + " to " + std::to_string(high) +
                 ")");
        return v;
    }
    int as_int() const
    {
        return int(as_integer(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    static constexpr double max_scene_number = 1e9;
    static std::string format_number(double d)
    {
        char text[32];
        // %g keeps large values short: 3e38 prints as 3e+38, where std::to_string would write out
        // all its digits.
        std::snprintf(text, sizeof text, "%g", d);
        return text;
    }
    float as_float() const
    {
        if (!value_.is_number())
            fail("expected a number");
        // A number that fits a float can still overflow once the exporter multiplies it (a
        // vertex at 3e38 gives infinite normals): magnitudes are bounded far beyond any real
        // scene, so nothing the exporter computes from them leaves the float range.
        const double d = value_.get<double>();
        // The check is made on the double, before narrowing; exactly 1e9 still passes.
        if (!(std::fabs(d) <= max_scene_number))
            fail(format_number(d) + " out of range (at most 1e9 in magnitude)");
        return float(d);
    }
    bool as_bool() const
    {
        if (!value_.is_boolean())
            fail("expected true or false");
        return value_.get<bool>();
    }
    std::string as_string() const
    {
        if (!value_.is_string())
            fail("expected a string");
        return value_.get<std::string>();
    }
    Point3 as_point3() const
    {
        array_size(3);
        return {element(0).as_float(), element(1).as_float(), element(2).as_float()};
    }

private:
    Field member_field(const std::string& key) const
    {
        // The key must exist: the const operator[] neither inserts nor checks. Paths grow with a
        // dot, as in "nodes[2].transform", except directly under the top level.
        return Field(value_[key], path_.empty() ? key : path_ + "." + key, file_);
    }

    // The value and the file name are references, so a Field must not outlive the document or the
    // name it was made from; the path is its own copy.
    const json& value_;
    std::string path_;
    const std::string& file_;
};

// [x, y, z, w] or {"axis": [x, y, z], "degrees": a}.
Quat read_rotation(const Field& f)
{
    // The JSON type selects the form; anything but an object has to pass as an array of four
    // numbers.
    if (f.value().is_object())
    {
        f.expect_object({"axis", "degrees"});
        const Point3 axis = f.member("axis").as_point3();
        if (axis.LengthSquared() == 0.0f)
            f.member("axis").fail("the axis has no length");
        return QFromAngAxis(f.member("degrees").as_float() * kDegrees, axis);
    }
    f.array_size(4);
    Quat q(f.element(0).as_float(), f.element(1).as_float(), f.element(2).as_float(),
           f.element(3).as_float());
    // Checked before normalising, which has no answer for length zero. Other lengths are accepted:
    // [0, 0, 0, 2] becomes [0, 0, 0, 1].
    if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 0.0f)
        f.fail("the zero quaternion is no rotation");
    return q.Normalize();
}

// A number (uniform) or [x, y, z].
Point3 read_scale(const Field& f)
{
    if (f.value().is_number())
    {
        const float s = f.as_float();
        return {s, s, s};
    }
    return f.as_point3();
}

struct Parts
{
    // Fields left out of the file keep these initial values. Scale is set to 1 here; position and
    // rotation rely on their types' default constructors.
    Point3 position;
    Quat rotation;
    Point3 scale{1.0f, 1.0f, 1.0f};
};

// Does not look for unknown fields; both callers run expect_object first.
Parts read_parts(const Field& f)
{
    Parts parts;
    if (auto p = f.optional("position"))
        parts.position = p->as_point3();
    if (auto r = f.optional("rotation"))
        parts.rotation = read_rotation(*r);
    if (auto s = f.optional("scale"))
        parts.scale = read_scale(*s);
    return parts;
}

Matrix3 parts_matrix(const Parts& parts)
{
    Matrix3 turn;
    parts.rotation.MakeMatrix(turn);
    // With row vectors the leftmost factor acts first: scale, then rotation, then translation.
    // Scale 2 and position (10, 0, 0) without rotation take (1, 0, 0) to (2, 0, 0) and then to
    // (12, 0, 0).
    return ScaleMatrix(parts.scale) * turn * TransMatrix(parts.position);
}

// {"position", "rotation", "scale"} or {"rows": [[..], [..], [..], [..]]}.
Matrix3 read_matrix(const Field& f)
{
    // The presence of "rows" selects this form, and expect_object then refuses a mix with the
    // other one. A value that is not an object falls through to the check after this block.
    if (f.value().is_object() && f.has("rows"))
    {
        f.expect_object({"rows"});
        const Field rows = f.member("rows");
        rows.array_size(4);
        Matrix3 m;
        // Rows 0 to 2 hold the images of the axes, row 3 the translation.
        for (int r = 0; r < 4; ++r)
            m.SetRow(r, rows.element(size_t(r)).as_point3());
        return m;
    }
    f.expect_object({"position", "rotation", "scale"});
    return parts_matrix(read_parts(f));
}

TimeValue read_time(const Field& f)
{
    return f.as_int();
}

// Reads the keys of one controller part, with read_value supplying the value type. Null gives no
// controller at all, while an empty array gives a controller without keys.
template <class Controller, class ReadValue>
std::unique_ptr<Controller> read_keys(const Field& f, ReadValue read_value)
{
    if (f.is_null())
        return nullptr;
    auto controller = std::make_unique<Controller>();
    const size_t count = f.array_size();
    std::optional<TimeValue> previous;
    for (size_t i = 0; i < count; ++i)
    {
        const Field key = f.element(i);
        key.expect_object({"time", "value"});
        const TimeValue time = read_time(key.member("time"));
        // Times must increase strictly: a second key at 160 after one at 160 is refused. previous
        // is empty for the first key, which may therefore lie at any time, negative included.
        if (previous && time <= *previous)
            key.member("time").fail("keys must be in increasing time order (" + std::to_string(time) +
                                    " after " + std::to_string(*previous) + ")");
        previous = time;
        controller->add_key(time, read_value(key.member("value")));
    }
    return controller;
}

// A part missing from the file keeps what TransformController was constructed with; a part given
// as null is replaced with a null controller.
std::unique_ptr<TransformController> read_controller(const Field& f)
{
    auto controller = std::make_unique<TransformController>();
    f.expect_object({"position", "rotation", "scale"});
    if (auto p = f.optional("position"))
        controller->set_position(
            read_keys<PositionController>(*p, [](const Field& v) { return v.as_point3(); }));
    if (auto r = f.optional("rotation"))
        controller->set_rotation(read_keys<RotationController>(*r, read_rotation));
    if (auto s = f.optional("scale"))
        controller->set_scale(read_keys<ScaleController>(*s, read_scale));
    return controller;
}

// Three indices below limit; what and things name them in the message.
void read_triangle(const Field& f, unsigned int out[3], size_t limit, const char* what, const char* things)
{
    f.array_size(3);
    for (int c = 0; c < 3; ++c)
    {
        // Read without a range of its own, so that the message can name the kind of index and the
        // count. The negative test comes first because the comparison with limit is unsigned. With
        // 4 vertices, 3 is the last valid index; with none, every index fails.
        const long long index = f.element(size_t(c)).as_any_integer();
        if (index < 0 || (unsigned long long)index >= limit)
            f.fail(std::string(what) + " " + std::to_string(index) + " out of range (" +
                   std::to_string(limit) + " " + things + ")");
        out[c] = unsigned(index);
    }
}

// Vertices are read before faces, and texture vertices before texture faces, because the counts of
// the first are the limits for the indices of the second.
SceneMesh read_mesh(const Field& f)
{
    f.expect_object({"vertices", "faces", "material_ids", "texture_vertices", "texture_faces", "normals"});
    SceneMesh mesh;
    const Field vertices = f.member("vertices");
    const size_t vertex_count = vertices.array_size();
    for (size_t i = 0; i < vertex_count; ++i)
        mesh.vertices.push_back(vertices.element(i).as_point3());

    const Field faces = f.member("faces");
    const size_t face_count = faces.array_size();
    mesh.faces.resize(face_count);
    for (size_t i = 0; i < face_count; ++i)
        read_triangle(faces.element(i), mesh.faces[i].v, vertex_count, "vertex index", "vertices");

    if (auto ids = f.optional("material_ids"))
    {
        // One id per face, in face order; the accepted range is that of 16 unsigned bits.
        ids->array_size(face_count);
        for (size_t i = 0; i < face_count; ++i)
            mesh.faces[i].setMatID(MtlID(ids->element(i).as_integer(0, 0xFFFF)));
    }

    if (auto tverts = f.optional("texture_vertices"))
    {
        const size_t count = tverts->array_size();
        for (size_t i = 0; i < count; ++i)
        {
            const Field uv = tverts->element(i);
            uv.array_size(2);
            mesh.texture_vertices.push_back(UVVert(uv.element(0).as_float(), uv.element(1).as_float(), 0.0f));
        }
    }
    if (auto tfaces = f.optional("texture_faces"))
    {
        // Without this test an omitted list would show up as an index out of range among 0 texture
        // vertices, which hides the cause.
        if (!f.has("texture_vertices"))
            tfaces->fail("texture faces need texture_vertices");
        tfaces->array_size(face_count);
        mesh.texture_faces.resize(face_count);
        for (size_t i = 0; i < face_count; ++i)
            read_triangle(tfaces->element(i), mesh.texture_faces[i].t, mesh.texture_vertices.size(),
                          "texture vertex index", "texture vertices");
        mesh.has_texture_faces = true;
    }

    if (auto normals = f.optional("normals"))
    {
        // One list per vertex, in vertex order. A list may be empty, and the normals are stored as
        // given, without normalising.
        normals->array_size(vertex_count);
        mesh.render_normals.resize(vertex_count);
        for (size_t i = 0; i < vertex_count; ++i)
        {
            const Field list = normals->element(i);
            const size_t count = list.array_size();
            if (count > NORCT_MASK)
                list.fail("a vertex carries at most 255 normals");
            for (size_t n = 0; n < count; ++n)
                mesh.render_normals[i].push_back(list.element(n).as_point3());
        }
        mesh.has_render_normals = true;
    }
    return mesh;
}

class Loader
{
public:
    Loader(Scene& scene, const std::string& file) : scene_(scene), file_(file) {}

    // Expects an empty scene, since positions in the "nodes" array are used as the scene's node
    // indices.
    void load(const json& document)
    {
        const Field top(document, "", file_);
        top.expect_object({"frame_rate", "animation_range", "nodes"});
        if (auto rate = top.optional("frame_rate"))
        {
            const int fps = int(rate->as_integer(1, TIME_TICKSPERSEC));
            // A frame must last a whole number of ticks. At 4800 ticks per second, 30 frames give
            // 160 ticks each; 7 leaves a remainder of 5 and is refused.
            if (TIME_TICKSPERSEC % fps != 0)
                rate->fail(std::to_string(fps) +
                           " frames per second is not a whole number of ticks per frame");
            scene_.set_frame_rate(fps);
        }
        if (auto range = top.optional("animation_range"))
        {
            range->array_size(2);
            const TimeValue start = read_time(range->element(0));
            const TimeValue end = read_time(range->element(1));
            // Equal ends are allowed and give a range of a single time.
            if (start > end)
                range->fail("starts at " + std::to_string(start) + ", after its end " + std::to_string(end));
            scene_.set_animation_range(start, end);
        }
        const Field nodes = top.member("nodes");
        const size_t count = nodes.array_size();
        // Every node exists before any field that refers to one is read, and the hierarchy's
        // depth is known before anything walks it.
        for (size_t i = 0; i < count; ++i)
            create_node(nodes.element(i), i);
        // parents_ has one entry per node by now, in index order, so the deepest index found also
        // names the scene's node.
        const HierarchyDepth found = deepest_node(parents_);
        if (found.depth > kMaxHierarchyDepth)
            throw SceneError(hierarchy_depth_message(file_, found.depth, scene_.node(found.deepest).name()));
        for (size_t i = 0; i < count; ++i)
            fill_node(nodes.element(i), scene_.node(i));
    }

private:
    void create_node(const Field& f, size_t index)
    {
        f.expect_object({"name", "parent", "hidden", "transform", "controller", "object"});
        const std::string name = f.member("name").as_string();
        if (name.find('\0') != std::string::npos)
            f.member("name").fail("a name cannot hold a NUL character");
        SceneNode* parent = nullptr;
        int parent_index = -1;
        // An absent parent and a null one both mean the scene root.
        if (auto p = f.optional("parent"); p && !p->is_null())
        {
            const long long i = p->as_integer(0, std::numeric_limits<int>::max());
            // Only earlier nodes qualify: node 2 may name 0 or 1. The parent therefore already
            // exists when it is looked up, and the hierarchy can hold no cycle.
            if (size_t(i) >= index)
                p->fail("parent " + std::to_string(i) + " must name an earlier node");
            parent = &scene_.node(size_t(i));
            parent_index = int(i);
        }
        scene_.add_node(name, parent);
        parents_.push_back(parent_index);
    }

    // Used in the second pass, when all nodes exist, so a reference may point forward as well as
    // back. The pointer is to a node the scene holds.
    SceneNode* node_reference(const Field& f)
    {
        const long long i = f.as_integer(0, std::numeric_limits<int>::max());
        if (size_t(i) >= scene_.node_count())
            f.fail("node " + std::to_string(i) + " out of range (" + std::to_string(scene_.node_count()) +
                   " nodes)");
        return &scene_.node(size_t(i));
    }

    void fill_node(const Field& f, SceneNode& node)
    {
        if (auto h = f.optional("hidden"))
            node.set_hidden(h->as_bool());
        if (auto t = f.optional("transform"))
        {
            t->expect_object({"position", "rotation", "scale"});
            const Parts parts = read_parts(*t);
            node.set_rest_transform(parts.position, parts.rotation, parts.scale);
        }
        // Three cases: no field gives a default TransformController, null leaves the node's
        // controller unset by this function, and an object is read part by part.
        auto c = f.optional("controller");
        if (!c)
            node.set_controller(std::make_unique<TransformController>());
        else if (!c->is_null())
            node.set_controller(read_controller(*c));
        if (auto o = f.optional("object"))
            node.set_object(read_object(*o, node));
    }

    // Builds the base object first and then wraps it in its derived objects; the outermost one is
    // returned. The node is passed on because a physique modifier points back to it.
    std::unique_ptr<Object> read_object(const Field& f, SceneNode& node)
    {
        f.expect_object({"type", "mesh", "derived"});
        const Field type = f.member("type");
        const std::string kind = type.as_string();
        std::unique_ptr<Object> object;
        if (kind == "mesh")
            object = std::make_unique<SceneTriObject>(read_mesh(f.member("mesh")), scene_.ledger());
        else if (kind == "poly")
            object = std::make_unique<ScenePolyObject>(read_mesh(f.member("mesh")), scene_.ledger());
        else if (kind == "helper")
        {
            // A mesh is refused even if null, since optional tells presence and not content.
            if (auto m = f.optional("mesh"))
                m->fail("a helper has no mesh");
            object = std::make_unique<SceneHelperObject>(scene_.ledger());
        }
        else
            type.fail("unknown object type '" + kind + "' (mesh, poly or helper)");

        if (auto derived = f.optional("derived"))
        {
            // Listed top first; built from the bottom up, each over the one below it.
            const size_t count = derived->array_size();
            // The decrement happens in the test, so the unsigned index runs from count - 1 to 0
            // without wrapping, and an empty list does nothing. Of two entries, entry 1 wraps the
            // base and entry 0 ends up on top.
            for (size_t i = count; i-- > 0;)
            {
                auto d = std::make_unique<SceneDerivedObject>(std::move(object), scene_.ledger());
                const Field entry = derived->element(i);
                entry.expect_object({"modifiers"});
                const Field modifiers = entry.member("modifiers");
                const size_t n = modifiers.array_size();
                for (size_t m = 0; m < n; ++m)
                    d->add_modifier(read_modifier(modifiers.element(m), node));
                // Ownership passes inwards: the new derived object already holds the previous one,
                // and now becomes the object that the next entry wraps.
                object = std::move(d);
            }
        }
        return object;
    }

    std::unique_ptr<Modifier> read_modifier(const Field& f, SceneNode& node)
    {
        // Tested first because member() would otherwise report a missing 'type' for, say, a
        // number.
        if (!f.value().is_object())
            f.fail("expected an object");
        const Field type = f.member("type");
        const std::string kind = type.as_string();
        if (kind == "other")
        {
            // The allowed fields depend on the type, so they can be checked only after it has been
            // read.
            f.expect_object({"type", "class_id"});
            const Field id = f.member("class_id");
            id.array_size(2);
            return std::make_unique<SceneModifier>(
                Class_ID(unsigned(id.element(0).as_integer(0, 0xFFFFFFFFll)),
                         unsigned(id.element(1).as_integer(0, 0xFFFFFFFFll))));
        }
        if (kind != "physique")
            type.fail("unknown modifier type '" + kind + "' (physique or other)");

        f.expect_object({"type", "export_interface", "context", "bind", "vertices"});
        auto skin = std::make_unique<PhysiqueModifier>();
        // A plain pointer back to the node being filled, without ownership.
        skin->skinned_node = &node;
        if (auto e = f.optional("export_interface"))
            skin->offers_export_interface = e->as_bool();
        if (auto c = f.optional("context"))
            skin->offers_context = c->as_bool();
        if (auto binds = f.optional("bind"))
        {
            const size_t count = binds->array_size();
            for (size_t i = 0; i < count; ++i)
            {
                const Field entry = binds->element(i);
                entry.expect_object({"node", "transform"});
                SceneNode* bone = node_reference(entry.member("node"));
                // A bone may have one bind transform in a modifier; a repeated node is reported
                // and the earlier bind is not overwritten.
                if (skin->has_bind(bone))
                    entry.member("node").fail("node " + std::to_string(entry.member("node").as_int()) +
                                              " already has a bind transform");
                skin->set_bind(bone, read_matrix(entry.member("transform")));
            }
        }
        if (auto vertices = f.optional("vertices"))
        {
            const size_t count = vertices->array_size();
            skin->vertices.reserve(count);
            for (size_t i = 0; i < count; ++i)
            {
                const Field v = vertices->element(i);
                if (v.is_null())
                {
                    // A null entry keeps its place in the list as an empty vertex, so later
                    // indices do not shift. That differs from an object whose "bone" is null,
                    // which is stored with its offset but no bone.
                    skin->vertices.emplace_back(std::nullopt);
                    continue;
                }
                v.expect_object({"bone", "offset"});
                PhysiqueVertex vertex;
                const Field bone = v.member("bone");
                vertex.bone = bone.is_null() ? nullptr : node_reference(bone);
                vertex.offset = v.member("offset").as_point3();
                skin->vertices.emplace_back(vertex);
            }
        }
        return skin;
    }

    Scene& scene_;
    const std::string& file_;
    std::vector<int> parents_; // of the nodes created so far, -1 for the scene root
};

} // namespace

// Returns a complete scene or throws. If loading fails halfway, the unique_ptr destroys the part
// already built.
std::unique_ptr<Scene> parse_json_scene(const std::string& text, const std::string& file_name)
{
    json document;
    try
    {
        document = json::parse(text);
    }
    // A number too large for a double ("1e400") is nlohmann's out_of_range, not a parse error:
    // both are the file's fault.
    catch (const json::exception& error)
    {
        // nlohmann's text begins with its own tag in brackets; the rest says where and what.
        std::string what = error.what();
        const size_t tag_end = what.find("] ");
        if (tag_end != std::string::npos)
            what.erase(0, tag_end + 2);
        throw SceneError(file_name + ": not valid JSON: " + what);
    }
    auto scene = std::make_unique<Scene>();
    Loader(*scene, file_name).load(document);
    return scene;
}

// The path doubles as the file name in messages from the parser and the loader.
std::unique_ptr<Scene> load_json_scene_file(const std::string& path)
{
    const InputFile file(path);
    if (!file.valid())
        throw SceneError(path + ": " + file.why());
    // The buffer takes its size from the file before reading, and a read that does not succeed is
    // an error, so partial text never reaches the parser.
    std::string text(size_t(file.size()), '\0');
    if (!file.read_whole(text.data()))
        throw SceneError(path + ": cannot be read");
    return parse_json_scene(text, path);
}
