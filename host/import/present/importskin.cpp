#include "host/import/present/importskin.h"

#include "host/import/description/sceneerror.h"
#include "host/import/present/flatindex.h"
#include "host/import/present/heaviestjoints.h"
#include "host/import/present/meshsimplify.h"
#include "host/import/present/skinbinds.h"
#include "host/import/present/skinnest.h"
#include "host/import/present/skinreach.h"
#include "host/import/present/weldrecord.h"
#include "host/scene/physique.h"
#include "host/scene/scene.h"
#include "host/scene/scenemesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>

namespace
{

uint32_t float_bits(float f)
{
    if (f == 0.0f)
        f = 0.0f; // -0 welds with +0
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Direction d through the inverse transpose of m's 3x3 part (row vectors), normalised.
Point3 transform_normal(const Matrix3& inverse, const Point3& d)
{
    return Normalize(
        Point3(DotProd(d, inverse.GetRow(0)), DotProd(d, inverse.GetRow(1)), DotProd(d, inverse.GetRow(2))));
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i ? ", " : "") + names[i];
    return text;
}

// A welded vertex's identity: its position's bits and its joint.
struct WeldKey
{
    uint32_t x, y, z;
    int joint;
    bool operator==(const WeldKey& o) const { return x == o.x && y == o.y && z == o.z && joint == o.joint; }
};

struct WeldHash
{
    size_t operator()(const WeldKey& k) const
    {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (uint64_t part : {uint64_t(k.x), uint64_t(k.y), uint64_t(k.z), uint64_t(uint32_t(k.joint))})
            h = (h ^ part) * 0xBF58476D1CE4E5B9ull, h ^= h >> 31;
        return size_t(h);
    }
};

struct UvHash
{
    size_t operator()(uint64_t k) const
    {
        k = (k ^ (k >> 33)) * 0xFF51AFD7ED558CCDull;
        return size_t(k ^ (k >> 33));
    }
};

// The distinct normals of the corners welded into one vertex, in the order they come: a list
// through one pool, so that welding allocates nothing per vertex.
struct NormalLink
{
    Point3 normal;
    int next = -1;
};

struct WeldedVertex
{
    Point3 position;
    int joint;             // an entry
    int first_normal = -1; // into Welder::normals
};

// The host mesh of a plan with its vertices welded by position and joint, each merged plan's
// among themselves.
class Welder
{
public:
    explicit Welder(const AxisConversion& axes) : axes_(axes) {}

    // The next plan's vertices go through these placements (by joint), welded apart from the
    // plans before.
    void start_part(const SkinPlan& plan, const std::unordered_map<int, Matrix3>& placements)
    {
        plan_ = &plan;
        placements_.clear();
        for (const auto& [joint, placement] : placements)
            placements_.emplace(joint, Placement{placement, Inverse(placement)});
        last_joint_ = -1;
        part_start_ = welded.size();
        weld_index_.clear();
    }

    // Returns each source vertex's welded vertex.
    std::vector<unsigned> add(const source::Primitive& p, unsigned material)
    {
        const std::vector<int> best = heaviest_joints(p);
        const size_t count = p.positions.size();
        weld_index_.reserve(welded.size() - part_start_ + count);
        std::vector<unsigned> vertex_of(count);
        // Each vertex's key is made `ahead` vertices early and its slot fetched meanwhile.
        std::array<Candidate, ahead> coming;
        for (size_t v = 0; v < std::min(ahead, count); ++v)
            coming[v] = candidate(p, v, best[v]);
        for (size_t v = 0; v < count; ++v)
        {
            const Candidate next = coming[v % ahead];
            if (v + ahead < count)
                coming[v % ahead] = candidate(p, v + ahead, best[v + ahead]);
            vertex_of[v] = weld(p, v, next);
        }
        number_uvs(p);
        reserve_more(mesh.faces, p.indices.size() / 3);
        reserve_more(mesh.texture_faces, p.indices.size() / 3);
        for (size_t i = 0; i + 2 < p.indices.size(); i += 3)
            add_face(&p.indices[i], vertex_of, material);
        return vertex_of;
    }

    SceneMesh mesh;
    std::vector<WeldedVertex> welded;
    std::vector<NormalLink> normals;
    size_t unweighted = 0;
    bool all_normals = true;
    // Per plan welded, per primitive: source vertex -> welded vertex.
    std::vector<std::vector<std::vector<unsigned>>> vertex_of;

private:
    // Room for `more` after what a list holds, growing it at least twofold: a primitive's
    // faces go in without the list being copied as it grows, and many primitives still grow
    // it geometrically.
    template <class T> static void reserve_more(std::vector<T>& list, size_t more)
    {
        if (list.capacity() - list.size() < more)
            list.reserve(std::max(list.size() + more, 2 * list.capacity()));
    }

    struct Placement
    {
        Matrix3 matrix;
        Matrix3 inverse;
    };

    // A source vertex placed on its joint, and the key it is welded by.
    struct Candidate
    {
        Point3 position;
        WeldKey key{};
        const Placement* place = nullptr;
    };

    static constexpr size_t ahead = 8;

    Candidate candidate(const source::Primitive& p, size_t v, int rank)
    {
        // A vertex without weights follows the skeleton's root (the first joint where the
        // joints have no common ancestor).
        const int root = plan_->skeleton_root >= 0 ? plan_->skeleton_root : plan_->joints.front();
        // (A joint of another skeleton is not reached: a plan keeps the primitives weighted
        // within its own.)
        const bool unbound = rank < 0 || plan_->joints[size_t(rank)] < 0;
        const int joint = unbound ? root : plan_->joints[size_t(rank)];
        if (unbound)
            ++unweighted;
        Candidate made;
        made.place = &placement_of(joint);
        made.position = axes_.point(to_point3(p.positions[v])) * made.place->matrix;
        made.key = {float_bits(made.position.x), float_bits(made.position.y), float_bits(made.position.z),
                    joint};
        weld_index_.prefetch(made.key);
        return made;
    }

    unsigned weld(const source::Primitive& p, size_t v, const Candidate& vertex)
    {
        const unsigned found = weld_index_.find_or_add(vertex.key, unsigned(welded.size()));
        if (found == welded.size())
            welded.push_back({vertex.position, vertex.key.joint, -1});
        if (!p.normals.empty())
            add_normal(welded[found],
                       transform_normal(vertex.place->inverse, axes_.point(to_point3(p.normals[v]))));
        return found;
    }

    // Every corner of a source vertex has its texture coordinates: looked up once, for the
    // vertices in the order of their first corners (so they are numbered as the corners come),
    // each vertex's slot fetched `ahead` vertices early.
    void number_uvs(const source::Primitive& p)
    {
        constexpr unsigned seen = no_uv - 1;
        uv_of_.assign(p.positions.size(), no_uv);
        by_first_corner_.clear();
        for (size_t i = 0; i + 2 < p.indices.size(); i += 3)
            for (size_t c = i; c < i + 3; ++c)
                if (uv_of_[p.indices[c]] == no_uv)
                {
                    uv_of_[p.indices[c]] = seen;
                    by_first_corner_.push_back(p.indices[c]);
                }
        uv_index_.reserve(mesh.texture_vertices.size() + p.positions.size());
        // Texture coordinates have the origin at the bottom left, as the host holds them;
        // corners of a primitive without any share (0, 0).
        auto uv_at = [&](uint32_t v) { return p.uvs.empty() ? source::Vec2{} : p.uvs[v]; };
        auto key_of = [&](uint32_t v)
        {
            const source::Vec2 uv = uv_at(v);
            return uint64_t(float_bits(uv.x)) << 32 | float_bits(uv.y);
        };
        const size_t count = by_first_corner_.size();
        for (size_t k = 0; k < std::min(ahead, count); ++k)
            uv_index_.prefetch(key_of(by_first_corner_[k]));
        for (size_t k = 0; k < count; ++k)
        {
            if (k + ahead < count)
                uv_index_.prefetch(key_of(by_first_corner_[k + ahead]));
            const uint32_t v = by_first_corner_[k];
            const unsigned known = uv_index_.find_or_add(key_of(v), unsigned(mesh.texture_vertices.size()));
            if (known == mesh.texture_vertices.size())
                mesh.texture_vertices.push_back(UVVert(uv_at(v).x, uv_at(v).y, 0.0f));
            uv_of_[v] = known;
        }
    }

    void add_normal(WeldedVertex& vertex, const Point3& normal)
    {
        int* link = &vertex.first_normal;
        while (*link >= 0)
        {
            if (normals[size_t(*link)].normal == normal)
                return;
            link = &normals[size_t(*link)].next;
        }
        *link = int(normals.size());
        normals.push_back({normal, -1});
    }

    void add_face(const uint32_t* corners, const std::vector<unsigned>& vertex_of, unsigned material)
    {
        Face face;
        TVFace texture_face;
        for (int c = 0; c < 3; ++c)
        {
            face.v[c] = vertex_of[corners[c]];
            texture_face.t[c] = uv_of_[corners[c]];
        }
        face.setMatID(MtlID(material));
        mesh.faces.push_back(face);
        mesh.texture_faces.push_back(texture_face);
    }

    // Neighbouring vertices mostly follow one joint: the last one found is looked at first.
    const Placement& placement_of(int joint)
    {
        if (joint != last_joint_)
        {
            last_place_ = &placements_.at(joint);
            last_joint_ = joint;
        }
        return *last_place_;
    }
    const SkinPlan* plan_ = nullptr;
    const AxisConversion& axes_;
    std::unordered_map<int, Placement> placements_; // by joint
    int last_joint_ = -1;
    const Placement* last_place_ = nullptr;
    size_t part_start_ = 0; // the first welded vertex of the part: the ones weld_index_ holds
    FlatIndex<WeldKey, WeldHash> weld_index_;
    FlatIndex<uint64_t, UvHash> uv_index_;
    static constexpr unsigned no_uv = ~0u;
    std::vector<unsigned> uv_of_;           // the primitive's source vertex -> texture vertex, once known
    std::vector<uint32_t> by_first_corner_; // the primitive's source vertices by their first corner
};

std::unique_ptr<PhysiqueModifier> bind_vertices(Welder& welder, const Binds& binds, const HostNodes& host,
                                                SceneNode* node, bool all_normals)
{
    auto skin = std::make_unique<PhysiqueModifier>();
    skin->skinned_node = node;
    for (int member : binds.members)
        skin->set_bind(host.node[size_t(member)], binds.bind.at(member));
    SceneMesh& mesh = welder.mesh;
    mesh.vertices.reserve(welder.welded.size());
    skin->vertices.reserve(welder.welded.size());
    if (all_normals)
    {
        mesh.has_render_normals = true;
        mesh.render_normals.resize(welder.welded.size());
    }
    for (size_t v = 0; v < welder.welded.size(); ++v)
    {
        const WeldedVertex& vertex = welder.welded[v];
        mesh.vertices.push_back(vertex.position);
        PhysiqueVertex bound;
        bound.bone = host.node[size_t(vertex.joint)];
        bound.offset = vertex.position * binds.inverse.at(vertex.joint);
        skin->vertices.emplace_back(bound);
        if (all_normals)
        {
            Point3 sum;
            for (int n = vertex.first_normal; n >= 0; n = welder.normals[size_t(n)].next)
                sum += welder.normals[size_t(n)].normal;
            const Point3 normal = Normalize(sum);
            if (normal.LengthSquared() > 0.0f)
                mesh.render_normals[v].push_back(normal);
        }
    }
    return skin;
}

// The nearest entry holding every joint of a list (-1 entries skipped), or -1.
int common_root(const std::vector<int>& joints, const NodeTable& table)
{
    int root = -2;
    for (int j : joints)
        if (j >= 0)
            root = root == -2 ? j : table.common_ancestor(root, j);
    return root < -1 ? -1 : root;
}

// The nearest entry holding every joint a primitive's weights use; -2 for a primitive without
// any weight.
int weighted_root(const source::Primitive& p, const std::vector<int>& joints, const NodeTable& table)
{
    std::vector<bool> used(joints.size(), false);
    for (size_t k = 0; k < p.weights.size() && k < p.joints.size(); ++k)
        if (p.weights[k] > 0.0f && p.joints[k] < joints.size())
            used[p.joints[k]] = true;
    int root = -2;
    for (size_t j = 0; j < joints.size(); ++j)
        if (used[j])
            root = root == -2 ? joints[j] : table.common_ancestor(root, joints[j]);
    return root;
}

// A node's skinned primitives grouped by skeleton: the roots of their weighted joints that
// no other such root holds, in the order the primitives come. One group (the plan as it is)
// unless the weights fall into separate trees.
std::vector<SkinPlan> split_by_skeleton(const SkinPlan& whole, const source::Mesh& mesh,
                                        const NodeTable& table)
{
    std::vector<int> roots;
    for (size_t p : whole.primitives)
        roots.push_back(weighted_root(mesh.primitives[p], whole.joints, table));
    std::vector<int> tops;
    for (int r : roots)
    {
        if (r == -1)
            return {whole}; // one primitive spans trees without a common node: nothing to split
        bool nested = false;
        for (int other : roots)
            nested = nested || (other >= 0 && other != r && table.holds(other, r));
        if (r >= 0 && !nested && std::find(tops.begin(), tops.end(), r) == tops.end())
            tops.push_back(r);
    }
    if (tops.size() < 2)
        return {whole};
    std::vector<SkinPlan> parts(tops.size(), whole);
    for (size_t t = 0; t < tops.size(); ++t)
    {
        // A skeleton reaches up to the highest node that holds no other's weighted joints,
        // so that joints the skin lists above its weighted ones (its root, often) stay in.
        int reach = tops[t];
        for (int up = table.nodes()[size_t(reach)].parent; up >= 0; up = table.nodes()[size_t(up)].parent)
        {
            bool shared = false;
            for (size_t u = 0; u < tops.size(); ++u)
                shared = shared || (u != t && table.holds(up, tops[u]));
            if (shared)
                break;
            reach = up;
        }
        parts[t].primitives.clear();
        parts[t].unskinned = t == 0 ? whole.unskinned : 0;
        for (int& joint : parts[t].joints)
            if (!table.holds(reach, joint))
                joint = -1;
    }
    for (size_t k = 0; k < roots.size(); ++k)
    {
        size_t t = 0; // a primitive without weights goes with the first skeleton
        while (roots[k] >= 0 && !table.holds(tops[t], roots[k]))
            ++t;
        parts[t].primitives.push_back(whole.primitives[k]);
    }
    return parts;
}

// The skeleton's root, the host parent and whether the mesh node is one of its bones.
void finish_plan(SkinPlan& plan, const source::Node& node, const NodeTable& table)
{
    plan.skeleton_root = common_root(plan.joints, table);
    const int source_parent = node.parent;
    plan.parent = table.holds(source_parent, plan.skeleton_root)
                      ? source_parent
                      : table.common_ancestor(source_parent, plan.skeleton_root);
    for (int j : plan.joints)
        plan.holds_bone = plan.holds_bone || (j >= 0 && table.holds(plan.source, j));
}

// Where each source vertex went, for the reports that compare the source with the export.
SkinWeld record_weld(const SkinPlan& plan, std::vector<std::vector<unsigned>> vertex_of,
                     const PhysiqueModifier& skin)
{
    SkinWeld weld;
    weld.node = plan.source;
    weld.primitives = plan.primitives;
    weld.vertex_of = std::move(vertex_of);
    for (const std::optional<PhysiqueVertex>& vertex : skin.vertices)
    {
        weld.bone.push_back(vertex && vertex->bone ? vertex->bone->GetName() : "");
        const Point3 offset = vertex ? vertex->offset : Point3();
        weld.offset.push_back({offset.x, offset.y, offset.z});
    }
    return weld;
}

// What a plan's mesh lost or assumed.
void report_part(const source::Description& description, const SkinPlan& part, size_t unweighted,
                 ImportReport& report)
{
    const std::string& name = description.nodes[size_t(part.source)].name;
    if (unweighted)
        report.warnings.push_back(
            name + ": " + std::to_string(unweighted) +
            " vertices without weights bound to the skeleton's root " +
            description.nodes[size_t(part.skeleton_root >= 0 ? part.skeleton_root : part.joints.front())]
                .name);
    if (part.unskinned)
        report.warnings.push_back(name + ": " + std::to_string(part.unskinned) +
                                  " unskinned meshes of the node left out of its skinned mesh");
}

// Every plan's skinned primitives welded into one host mesh, material ids ranked over all of
// them in the order they first appear.
void weld_parts(const source::Description& description, const SkinPlan& plan, const Binds& binds,
                ImportReport& report, Welder& welder)
{
    const std::vector<const SkinPlan*> parts = plan_parts(plan);
    std::vector<int> materials;
    bool any_uvs = false;
    for (size_t k = 0; k < parts.size(); ++k)
    {
        const SkinPlan& part = *parts[k];
        const source::Mesh& mesh = description.meshes[size_t(part.mesh)];
        welder.start_part(part, binds.placement[k]);
        const size_t unweighted = welder.unweighted;
        welder.vertex_of.emplace_back();
        for (size_t p : part.primitives)
        {
            const source::Primitive& primitive = mesh.primitives[p];
            any_uvs = any_uvs || !primitive.uvs.empty();
            welder.all_normals = welder.all_normals && !primitive.normals.empty();
            unsigned material = 0;
            while (material < materials.size() && materials[material] != primitive.material)
                ++material;
            if (material == materials.size())
                materials.push_back(primitive.material);
            welder.vertex_of.back().push_back(welder.add(primitive, material));
        }
        report_part(description, part, welder.unweighted - unweighted, report);
    }
    welder.mesh.has_texture_faces = any_uvs;
    if (!any_uvs)
    {
        welder.mesh.texture_faces.clear();
        welder.mesh.texture_vertices.clear();
    }
}

// One small triangle on the skeleton's root, facing up, in its bind pose.
void add_stand_in(const SkinPlan& plan, const Binds& binds, Welder& welder)
{
    const int root = plan.skeleton_root >= 0 ? plan.skeleton_root : plan.joints.front();
    const Matrix3& bind = binds.bind.at(root);
    welder.normals.push_back({Normalize(VectorTransform(bind, Point3(0, 0, 1))), -1});
    const float size = 0.01f;
    for (const Point3& offset : {Point3(0, 0, 0), Point3(size, 0, 0), Point3(0, size, 0)})
        welder.welded.push_back({offset * bind, root, 0});
    Face face;
    face.v[0] = 0, face.v[1] = 1, face.v[2] = 2;
    face.setMatID(0);
    welder.mesh.faces.push_back(face);
    welder.all_normals = true;
}

// The welded mesh brought to the count asked for (meshsimplify.h). The simplifier drops
// vertices and never moves one, so every kept vertex keeps its position, bone and normals:
// normals are carried from the original, not recomputed (each sits on the original surface,
// where that is its normal).
SimplifiedMesh simplify_welded(const std::string& path, const std::string& name, const SimplifyTarget& target,
                               Welder& welder)
{
    std::vector<Point3> positions;
    std::vector<int> bones;
    for (const WeldedVertex& vertex : welder.welded)
    {
        positions.push_back(vertex.position);
        bones.push_back(vertex.joint);
    }
    SceneMesh& mesh = welder.mesh;
    const SimplifySource source{positions, bones, mesh.faces,
                                mesh.has_texture_faces ? std::span<const TVFace>(mesh.texture_faces)
                                                       : std::span<const TVFace>()};
    SimplifiedMesh done;
    done.node = name;
    done.option = target.option_text();
    done.target = target.count_for(split_vertex_pairs(source));
    if (!positions.empty())
    {
        const auto [low, high] = std::minmax_element(
            positions.begin(), positions.end(), [](const Point3& a, const Point3& b) { return a.z < b.z; });
        done.height = double(high->z) - double(low->z);
    }
    SimplifyResult result = simplify_mesh(source, done.target);
    if (!result.reached)
        throw MeshLimitError(path + ": " +
                             unreachable_target_text(name, done.option, result.after, done.target));
    done.before = result.before;
    done.after = result.after;
    done.changed = result.changed;
    done.error = result.error;
    if (!result.changed)
        return done;

    std::vector<unsigned> renumbered(welder.welded.size(), kSimplifiedAway);
    std::vector<WeldedVertex> kept;
    kept.reserve(result.kept.size());
    for (unsigned v : result.kept)
    {
        renumbered[v] = unsigned(kept.size());
        kept.push_back(welder.welded[v]);
    }
    welder.welded = std::move(kept);
    mesh.faces = std::move(result.faces);
    if (mesh.has_texture_faces)
        mesh.texture_faces = std::move(result.texture_faces);
    for (std::vector<std::vector<unsigned>>& part : welder.vertex_of)
        for (std::vector<unsigned>& primitive : part)
            for (unsigned& v : primitive)
                v = renumbered[v];
    return done;
}

} // namespace

std::vector<SkinPlan> plan_skins(const source::Description& description, const NodeTable& table,
                                 bool join_nested, ImportReport& report)
{
    std::vector<SkinPlan> plans;
    const size_t source_count = description.nodes.size();
    for (size_t i = 0; i < source_count; ++i)
    {
        const source::Node& node = description.nodes[i];
        if (node.mesh < 0 || node.skin < 0)
            continue;
        const source::Mesh& mesh = description.meshes[size_t(node.mesh)];
        const source::Skin& skin = description.skins[size_t(node.skin)];
        SkinPlan whole;
        whole.source = int(i);
        whole.node = int(i);
        whole.mesh = node.mesh;
        whole.skin = node.skin;
        for (size_t p = 0; p < mesh.primitives.size(); ++p)
            (mesh.primitives[p].influences ? whole.primitives.push_back(p) : void(++whole.unskinned));
        whole.joints = skin.joints;
        if (whole.primitives.empty() || whole.joints.empty())
            continue;
        std::vector<SkinPlan> parts = split_by_skeleton(whole, mesh, table);
        for (SkinPlan& plan : parts)
            finish_plan(plan, node, table);
        if (parts.size() > 1)
        {
            std::vector<std::string> roots;
            for (const SkinPlan& part : parts)
                roots.push_back(table.nodes()[size_t(part.skeleton_root)].name);
            report.notes.push_back(node.name + ": its meshes are bound to " + std::to_string(parts.size()) +
                                   " skeletons (" + joined(roots) + "): one mesh per skeleton");
        }
        for (SkinPlan& plan : parts)
            plans.push_back(std::move(plan));
    }
    if (join_nested)
        join_nested_skins(plans, table, report);
    return plans;
}

void place_skins(std::vector<SkinPlan>& plans, NodeTable& table, ImportReport& report)
{
    std::vector<bool> taken(table.nodes().size(), false);
    for (SkinPlan& plan : plans)
    {
        const std::string name = table.nodes()[size_t(plan.source)].name;
        const int source_parent = table.nodes()[size_t(plan.source)].parent;
        if (plan.holds_bone || taken[size_t(plan.source)])
        {
            plan.node = table.add_mesh_holder(plan.source);
            if (plan.holds_bone)
                report.notes.push_back(name + ": a bone of its own skin; its mesh is held by a new node '" +
                                       name + "' beside it");
        }
        else
            taken[size_t(plan.source)] = true;
        if (!plan.holds_bone && plan.parent != source_parent)
            report.notes.push_back(
                name + " placed under " +
                (plan.parent < 0 ? std::string("the scene root") : table.nodes()[size_t(plan.parent)].name) +
                ", which holds its whole skeleton");
    }
}

std::vector<int> build_skin(const source::Description& description, const SkinPlan& plan,
                            const NodeTable& table, const HostNodes& host, const AxisConversion& axes,
                            bool stand_in, const SimplifyTarget& simplify, Scene& scene, ImportReport& report,
                            bool measure, SkinReachMemo* memo)
{
    const std::vector<ImportedNode>& nodes = table.nodes();
    const ImportedNode& mesh_node = nodes[size_t(plan.source)];
    const Binds binds = compute_binds(description, plan, table, host, axes);
    Welder welder(axes);
    if (stand_in)
        add_stand_in(plan, binds, welder);
    else
        weld_parts(description, plan, binds, report, welder);
    std::optional<SimplifiedMesh> simplified;
    if (!stand_in && simplify.asked())
    {
        simplified = simplify_welded(description.path, mesh_node.name, simplify, welder);
        report.notes.push_back(simplified_note(*simplified));
        report.simplified.push_back(*simplified);
    }
    const bool all_normals = welder.all_normals;
    SceneNode* node = host.node[size_t(plan.node)];
    std::unique_ptr<PhysiqueModifier> skin = bind_vertices(welder, binds, host, node, all_normals);
    if (measure)
        skin->reach = measure_reach(description, plan, binds, host, axes, memo);
    if (report.source && !stand_in)
        for (size_t k = 0; k < welder.vertex_of.size(); ++k)
        {
            report.source->skins.push_back(
                record_weld(*plan_parts(plan)[k], std::move(welder.vertex_of[k]), *skin));
            report.source->skins.back().merged = k > 0;
            report.source->skins.back().simplified = simplified;
        }

    if (binds.members.size() > binds.joint_count)
    {
        std::vector<std::string> added;
        for (size_t m = binds.joint_count; m < binds.members.size(); ++m)
            added.push_back(nodes[size_t(binds.members[m])].name);
        report.notes.push_back(mesh_node.name +
                               ": bones added between the skeleton's root and its joints: " + joined(added));
    }
    auto derived = std::make_unique<SceneDerivedObject>(
        std::make_unique<SceneTriObject>(std::move(welder.mesh), scene.ledger()), scene.ledger());
    derived->add_modifier(std::move(skin));
    node->set_object(std::move(derived));
    return binds.members;
}
