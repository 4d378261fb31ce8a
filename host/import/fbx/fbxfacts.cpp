/*
 * Reads selected facts from an FBX file's own records: inherit types, pivots, bind placements,
 * take starts, the depth of the model tree, and an outline of what is connected to what.
 * read_model_depth, read_facts and read_outline each load the file whole, have parse_records keep
 * the records their filter wants, and pass the result to index_objects. From there objects are
 * found by id and through the child-to-parents map. The index points into the parsed records, so
 * those must stay alive and in place while it is used. A file that cannot be read ends in a
 * SceneError.
 */
#include "host/import/fbx/fbxfacts.h"

#include "host/import/description/sceneerror.h"
#include "host/import/fbx/fbxrecords.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <unordered_map>

namespace fbx
{

bool ModelFacts::has_geometric() const
{
    // Compared exactly with the values that change nothing: 0 for translation and rotation, 1 for
    // scaling.
    for (int i = 0; i < 3; ++i)
        if (geometric_translation[size_t(i)] != 0 || geometric_rotation[size_t(i)] != 0 ||
            geometric_scaling[size_t(i)] != 1)
            return true;
    return false;
}

namespace
{

// FBX time: 46,186,158,000 ticks a second.
constexpr double kTicksPerSecond = 46186158000.0;

// "name\0\1Class" (binary) or "Class::name" (ASCII): the name, as Assimp gives it.
std::string object_name(const std::string& full)
{
    // The length 2 is needed, as a string built from the literal alone would end at its leading
    // NUL. "Hips\0\1Model" and "Model::Hips" both give Hips.
    const size_t binary = full.find(std::string("\0\1", 2));
    if (binary != std::string::npos)
        return full.substr(0, binary);
    const size_t ascii = full.find("::");
    return ascii == std::string::npos ? full : full.substr(ascii + 2);
}

// Null for a missing value or one of another kind, so callers must test the result before using
// it.
const std::string* text_at(const Record& r, size_t i)
{
    return i < r.values.size() && r.values[i].kind == Value::Kind::text ? &r.values[i].text : nullptr;
}

int64_t id_of(const Record& r)
{
    // A record without values gets 0, the id at which read_model_depth's walk up the tree stops.
    return r.values.empty() ? 0 : r.values[0].integer;
}

// Each "P" of a Properties70 block as (name, values after the four header fields).
template <class F> void for_each_property(const Record& object, F f)
{
    const Record* block = object.child("Properties70");
    if (!block)
        return;
    for (const Record& p : block->children)
    {
        // Asking for more than four values lets the callbacks read values[4] without a check of
        // their own. In a record such as "InheritType", "enum", "", "", 1 the value is at index 4.
        const std::string* name = text_at(p, 0);
        if (p.name == "P" && name && p.values.size() > 4)
            f(*name, p);
    }
}

void vector_at(const Record& p, std::array<double, 3>& out)
{
    // A shorter record changes just the components it has; the rest of `out` keeps what the caller
    // put there.
    for (size_t i = 0; i < 3 && 4 + i < p.values.size(); ++i)
        out[i] = p.values[4 + i].number;
}

ModelFacts model_facts(const Record& model)
{
    ModelFacts facts;
    for_each_property(model,
                      [&](const std::string& name, const Record& p)
                      {
                          if (name == "InheritType")
                              facts.inherit = int(p.values[4].integer);
                          else if (name == "RotationOrder")
                              facts.rotation_order = int(p.values[4].integer);
                          else if (name == "GeometricTranslation")
                              vector_at(p, facts.geometric_translation);
                          else if (name == "GeometricRotation")
                              vector_at(p, facts.geometric_rotation);
                          else if (name == "GeometricScaling")
                              vector_at(p, facts.geometric_scaling);
                          else if (name == "RotationPivot" || name == "ScalingPivot" ||
                                   name == "RotationOffset" || name == "ScalingOffset")
                          {
                              // Starts at zero so that a missing component counts as no offset.
                              // The names of nonzero ones are kept, not their values.
                              std::array<double, 3> v{0, 0, 0};
                              vector_at(p, v);
                              if (v[0] != 0 || v[1] != 0 || v[2] != 0)
                                  facts.pivots.push_back(name);
                          }
                      });
    return facts;
}

int template_inherit(const std::vector<Record>& top)
{
    // -1 means that no Model template states an inherit type, which keeps that case apart from a
    // stated 0. If several state one, the last counts.
    int inherit = -1;
    for (const Record& section : top)
        if (section.name == "Definitions")
            for (const Record& type : section.children)
            {
                const std::string* kind = text_at(type, 0);
                const Record* node = type.child("PropertyTemplate");
                if (type.name == "ObjectType" && kind && *kind == "Model" && node)
                    for_each_property(*node,
                                      [&](const std::string& name, const Record& p)
                                      {
                                          if (name == "InheritType")
                                              inherit = int(p.values[4].integer);
                                      });
            }
    return inherit;
}

// A 4x4 matrix record ("Transform", "TransformLink"): 16 numbers, column by column.
bool matrix_of(const Record* r, std::array<double, 16>& out)
{
    // `r` may be null, so the result of child() can be passed straight in; on failure `out` is not
    // written.
    if (!r || r->values.empty() || r->values[0].numbers.size() != 16)
        return false;
    for (size_t i = 0; i < 16; ++i)
        out[i] = r->values[0].numbers[i];
    return true;
}

std::array<double, 16> product(const std::array<double, 16>& a, const std::array<double, 16>& b)
{
    // Must start at zero, because the terms of a * b (b applied first) are added in place.
    std::array<double, 16> out{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                out[size_t(c * 4 + r)] += a[size_t(k * 4 + r)] * b[size_t(c * 4 + k)];
    return out;
}

// The record pointers belong to the vector given to index_objects. model_order keeps the models in
// file order, which the hash maps do not.
struct Objects
{
    std::unordered_map<int64_t, const Record*> models, geometries, skins, clusters;
    std::vector<const Record*> model_order;
    std::unordered_map<int64_t, std::vector<int64_t>> parents; // "OO" connections, child to parents
};

Objects index_objects(const std::vector<Record>& top)
{
    Objects o;
    for (const Record& section : top)
    {
        if (section.name == "Objects")
            for (const Record& object : section.children)
            {
                const std::string* kind = text_at(object, 2);
                if (object.name == "Model")
                {
                    // A repeated id replaces the earlier record in the map, while model_order
                    // holds both.
                    o.models[id_of(object)] = &object;
                    o.model_order.push_back(&object);
                }
                else if (object.name == "Geometry")
                    o.geometries[id_of(object)] = &object;
                else if (object.name == "Deformer" && kind && *kind == "Skin")
                    o.skins[id_of(object)] = &object;
                else if (object.name == "Deformer" && kind && *kind == "Cluster")
                    o.clusters[id_of(object)] = &object;
            }
        if (section.name == "Connections")
            for (const Record& c : section.children)
            {
                const std::string* kind = text_at(c, 0);
                // The child's id comes before the parent's. Connections of other kinds, such as
                // object to property, are left out, so an entry in `parents` means one object
                // under another.
                if (c.name == "C" && kind && *kind == "OO" && c.values.size() >= 3)
                    o.parents[c.values[1].integer].push_back(c.values[2].integer);
            }
    }
    return o;
}

// Per geometry, its world placement at bind, from the first cluster of its skin that holds both
// matrices.
std::unordered_map<int64_t, std::array<double, 16>> geometry_binds(const Objects& o)
{
    std::unordered_map<int64_t, std::array<double, 16>> out;
    for (const auto& [id, cluster] : o.clusters)
    {
        std::array<double, 16> link, transform;
        if (!matrix_of(cluster->child("TransformLink"), link) ||
            !matrix_of(cluster->child("Transform"), transform))
            continue;
        auto skins = o.parents.find(id);
        if (skins == o.parents.end())
            continue;
        for (int64_t skin : skins->second)
        {
            auto geometries = o.parents.find(skin);
            if (!o.skins.count(skin) || geometries == o.parents.end())
                continue;
            // Transform is applied first and takes the geometry into the joint's space at bind;
            // TransformLink then places the joint in the world. A geometry that already has a
            // placement keeps it, so its further clusters change nothing.
            for (int64_t geometry : geometries->second)
                if (o.geometries.count(geometry) && !out.count(geometry))
                    out[geometry] = product(link, transform);
        }
    }
    return out;
}

// The records read_facts looks at; everything else (curves, vertex data, materials) is passed
// over.
bool wanted(const std::string& parent, const std::string& name)
{
    // The test sees just a record's name and its parent's, so a record deep down needs every level
    // above it accepted: a template's property takes Definitions, ObjectType, PropertyTemplate,
    // Properties70 and P. Dropping one of these loses all below it.
    if (parent.empty())
        return name == "Definitions" || name == "Objects" || name == "Connections";
    if (parent == "Definitions")
        return name == "ObjectType";
    if (parent == "ObjectType")
        return name == "PropertyTemplate";
    // Material is there for read_outline, which shares this filter. Geometry is kept for its id
    // and connections; no child of it is accepted.
    if (parent == "Objects")
        return name == "Model" || name == "Geometry" || name == "Deformer" || name == "AnimationStack" ||
               name == "Material";
    if (parent == "Model" || parent == "AnimationStack" || parent == "PropertyTemplate")
        return name == "Properties70";
    if (parent == "Deformer")
        return name == "Transform" || name == "TransformLink";
    if (parent == "Properties70")
        return name == "P";
    if (parent == "Connections")
        return name == "C";
    // The elements of an ASCII array ("Transform: *16 { a: ... }").
    return (parent == "Transform" || parent == "TransformLink") && name == "a";
}

std::string read_whole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw SceneError(path + ": cannot be opened");
    // The stream was opened at its end, so its position is the file's size; it must go back to 0
    // before the read.
    std::string bytes(size_t(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    if (size_t(in.gcount()) != bytes.size())
        throw SceneError(path + ": cannot be read whole");
    return bytes;
}

// The records read_model_depth looks at: the models' ids and names, and the connections.
bool wanted_for_depth(const std::string& parent, const std::string& name)
{
    if (parent.empty())
        return name == "Objects" || name == "Connections";
    // Nothing below a Model is kept, since its id and name are values of the record itself.
    return (parent == "Objects" && name == "Model") || (parent == "Connections" && name == "C");
}

} // namespace

ModelDepth read_model_depth(const std::string& path)
{
    const std::string bytes = read_whole(path);
    // The index points into the records: they live as long as it does.
    const std::vector<Record> top = parse_records(bytes.data(), bytes.size(), path, {}, wanted_for_depth);
    const Objects o = index_objects(top);
    // Each model's parent model (0: none, under the scene's root).
    std::unordered_map<int64_t, int64_t> parent_of;
    // A joint's parents can also be clusters, as a linked model is connected under its cluster, so
    // only parents that are models count. If there are several, the last one met wins.
    for (const auto& [child, parents] : o.parents)
        if (o.models.count(child))
            for (int64_t parent : parents)
                if (o.models.count(parent))
                    parent_of[child] = parent;
    ModelDepth out;
    std::unordered_map<int64_t, size_t> depth;
    std::vector<int64_t> chain;
    for (const Record* model : o.model_order)
    {
        // Up to a model whose depth is known or to the root, then back down; a loop (which
        // Assimp refuses itself) ends the walk where it closes.
        chain.clear();
        // `depth` is filled after the walk, so it cannot stop a loop among new models. The bound
        // on the chain does: without a loop, a chain has no more entries than there are models.
        for (int64_t at = id_of(*model); at != 0 && !depth.count(at) && chain.size() <= o.models.size();)
        {
            chain.push_back(at);
            auto up = parent_of.find(at);
            at = up == parent_of.end() ? 0 : up->second;
        }
        // The depth already known just above the chain, or 0 at a root. With A over B over C and C
        // visited first, the chain is C, B, A, and the way back gives A 1, B 2, C 3. A child of C
        // visited later then starts from 3.
        size_t below = chain.empty() || !parent_of.count(chain.back()) ? 0 : depth[parent_of[chain.back()]];
        for (auto at = chain.rbegin(); at != chain.rend(); ++at)
            depth[*at] = ++below;
        const size_t d = depth[id_of(*model)];
        // Strictly greater, so of equally deep models the first in the file is the one named.
        if (d > out.depth)
        {
            const std::string* name = text_at(*model, 1);
            out = {d, name ? object_name(*name) : std::string()};
        }
    }
    return out;
}

Facts read_facts(const std::string& path)
{
    const std::string bytes = read_whole(path);
    const std::vector<Record> top = parse_records(bytes.data(), bytes.size(), path, {}, wanted);
    Facts facts;
    facts.template_inherit = template_inherit(top);
    const Objects o = index_objects(top);
    const auto binds = geometry_binds(o);
    std::unordered_map<int64_t, int> instances;
    std::unordered_map<int64_t, int64_t> geometry_of;
    for (const auto& [child, parents] : o.parents)
        if (o.geometries.count(child))
            for (int64_t parent : parents)
                if (o.models.count(parent))
                {
                    geometry_of[parent] = child;
                    ++instances[child];
                }
    for (const Record* model : o.model_order)
    {
        const std::string* name = text_at(*model, 1);
        ModelFacts m = model_facts(*model);
        auto geometry = geometry_of.find(id_of(*model));
        if (geometry != geometry_of.end())
        {
            // A geometry connected to two models gives both of them a count of 2, and both receive
            // the same bind placement.
            m.instances = instances[geometry->second];
            auto bind = binds.find(geometry->second);
            if (bind != binds.end())
                m.has_bind = true, m.geometry_bind = bind->second;
        }
        // Names need not be unique, so a name holds a list, in file order. Models without a name
        // are gathered under the empty string.
        facts.models[name ? object_name(*name) : std::string()].push_back(m);
    }
    for (const Record& section : top)
        if (section.name == "Objects")
            for (const Record& stack : section.children)
            {
                const std::string* name = text_at(stack, 1);
                if (stack.name != "AnimationStack" || !name)
                    continue;
                // A take without LocalStart begins at 0; 23093079000 ticks give 0.5 seconds.
                double start = 0;
                for_each_property(stack,
                                  [&](const std::string& property, const Record& p)
                                  {
                                      if (property == "LocalStart")
                                          start = double(p.values[4].integer) / kTicksPerSecond;
                                  });
                facts.take_start[object_name(*name)] = start;
            }
    return facts;
}

Outline read_outline(const std::string& path)
{
    const std::string bytes = read_whole(path);
    const std::vector<Record> top = parse_records(bytes.data(), bytes.size(), path, {}, wanted);
    const Objects o = index_objects(top);
    Outline outline;
    std::unordered_map<int64_t, int> entry; // model id -> its place in outline.models
    for (const Record* model : o.model_order)
    {
        Outline::Model m;
        const std::string* name = text_at(*model, 1);
        const std::string* kind = text_at(*model, 2);
        m.name = name ? object_name(*name) : std::string();
        m.mesh = kind && *kind == "Mesh";
        // An index and not a pointer, since outline.models is still growing and may move its
        // elements.
        entry[id_of(*model)] = int(outline.models.size());
        outline.models.push_back(m);
    }
    std::unordered_map<int64_t, bool> materials;
    for (const Record& section : top)
        if (section.name == "Objects")
            for (const Record& object : section.children)
            {
                if (object.name == "Material")
                    materials[id_of(object)] = true;
                const std::string* name = text_at(object, 1);
                if (object.name == "AnimationStack" && name)
                    outline.takes.push_back(object_name(*name));
            }
    // "OO" connections join a child to its parent: a geometry to its model, a skin to its
    // geometry, a cluster to its skin, a linked model to its cluster.
    std::unordered_map<int64_t, std::vector<int64_t>> children;
    // The parents map turned round. Its source is unordered, so these lists, and the joints filled
    // from them, come in no fixed order.
    for (const auto& [child, parents] : o.parents)
        for (int64_t parent : parents)
            children[parent].push_back(child);
    const auto children_of = [&](int64_t id)
    {
        const auto found = children.find(id);
        return found == children.end() ? std::vector<int64_t>{} : found->second;
    };
    // Runs after outline.models is complete, so a parent or joint is found wherever it stands in
    // the file.
    for (const auto& [id, place] : entry)
    {
        Outline::Model& m = outline.models[size_t(place)];
        for (int64_t parent : o.parents.count(id) ? o.parents.at(id) : std::vector<int64_t>{})
            if (const auto up = entry.find(parent); up != entry.end())
                m.parent = up->second;
        for (int64_t child : children_of(id))
        {
            m.materials += materials.count(child) ? 1 : 0;
            if (!o.geometries.count(child))
                continue;
            ++m.geometries;
            // at() cannot throw here: `child` came out of `children`, which was built from the
            // keys of o.parents.
            const std::vector<int64_t>& shown_by = o.parents.at(child);
            m.shared = m.shared || std::count_if(shown_by.begin(), shown_by.end(),
                                                 [&](int64_t parent) { return entry.count(parent) > 0; }) > 1;
            for (int64_t skin : children_of(child))
            {
                if (!o.skins.count(skin))
                    continue;
                ++m.skins;
                // Goes from the skin through its clusters to the models they link. A joint is
                // added for each cluster that links it, so one used by two skins appears twice.
                for (int64_t cluster : children_of(skin))
                    if (o.clusters.count(cluster))
                        for (int64_t linked : children_of(cluster))
                            if (const auto joint = entry.find(linked); joint != entry.end())
                                m.joints.push_back(joint->second);
            }
        }
    }
    return outline;
}

} // namespace fbx
