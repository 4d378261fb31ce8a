/*
 * Rebuilds skinned source meshes as host meshes whose vertices each follow one bone. plan_skins
 * runs first: it picks the skinned nodes, their skeleton root and parent, and may add holder nodes
 * to the table, so the HostNodes given to build_skin must already include those. build_skin then
 * computes bind transforms, welds the plan's primitives into one mesh, expresses every welded
 * vertex in its bone's space and hands mesh and modifier to the host node. Positions and binds
 * meet in world space, in host axes.
 */
#include "host/import/importskin.h"

#include "host/import/weldrecord.h"
#include "host/scene/physique.h"
#include "host/scene/scene.h"
#include "host/scene/scenemesh.h"

#include <cstring>
#include <unordered_map>

namespace
{

// Exact bits serve as weld keys, so there is no tolerance: two positions that differ in the last
// bit of one coordinate stay two vertices.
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
    // A dot product with each row of the inverse multiplies by its transpose without building it.
    // If x is scaled by 2, row 0 of the inverse is (0.5, 0, 0), so (1, 1, 0) becomes (0.5, 1, 0)
    // before normalising and stays perpendicular to the scaled surface.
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
    // Part of the key because a welded vertex follows a single bone: coincident vertices on
    // different joints must stay apart.
    int joint;
    bool operator==(const WeldKey& o) const { return x == o.x && y == o.y && z == o.z && joint == o.joint; }
};

struct WeldHash
{
    size_t operator()(const WeldKey& k) const
    {
        // Each part is mixed into the running value in turn, so the same numbers in another order
        // hash differently. A collision costs time but not correctness, since operator== decides.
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
        // The key holds u in its upper half and v in its lower; the shifts fold the upper bits
        // down so that both affect the low bits of the result.
        k = (k ^ (k >> 33)) * 0xFF51AFD7ED558CCDull;
        return size_t(k ^ (k >> 33));
    }
};

// The distinct normals of the corners welded into one vertex, in the order they come: a list
// through one pool, so that welding allocates nothing per vertex.
struct NormalLink
{
    Point3 normal;
    // Index of the next link, -1 at the end. An index stays valid when the pool grows and moves,
    // which a pointer would not.
    int next = -1;
};

struct WeldedVertex
{
    Point3 position;
    int joint;             // an entry
    int first_normal = -1; // into Welder::normals
};

// The bind transforms of a plan's joints and of the nodes between them and the skeleton's
// root (members beyond the joints), with their inverses.
struct Binds
{
    // The plan's joints come first, in plan order, and the added nodes follow; build_skin relies
    // on this to name the added ones.
    std::vector<int> members;
    std::unordered_map<int, Matrix3> bind;
    std::unordered_map<int, Matrix3> inverse;
};

// Every bind takes a node's space to world space at bind time. inverse_bind must run parallel to
// plan.joints, and mesh_world must already be in host axes, as it is multiplied with converted
// matrices.
Binds compute_binds(const source::Skin& skin, const SkinPlan& plan, const HostNodes& host,
                    const AxisConversion& axes, const Matrix3& mesh_world)
{
    Binds binds;
    binds.members = plan.joints;
    for (size_t j = 0; j < plan.joints.size(); ++j)
    {
        // The inverse bind matrix is inverted once per joint, in host axes.
        const Matrix3 bind = Inverse(axes.transform(to_matrix3(skin.inverse_bind[j])));
        // Read left to right for row vectors: joint space to mesh space, then mesh space to world.
        // emplace keeps the first bind if a joint is listed twice.
        binds.bind.emplace(plan.joints[j], rigid_matrix(bind * mesh_world));
    }
    // Nodes between the skeleton's root and each joint, placed from the joint below them by
    // their host rest transforms.
    for (int joint : plan.joints)
    {
        Matrix3 below(1); // from the joint's space to the current node's
        for (int n = joint; n != plan.skeleton_root && n >= 0;)
        {
            // The loop tests n before moving up, so skeleton_root itself still gets a bind if it
            // has none. Without a common root the walk runs on until the parent is negative.
            const int up = host.parent[size_t(n)];
            below = below * (host.world[size_t(n)] * Inverse(up < 0 ? Matrix3(1) : host.world[size_t(up)]));
            n = up;
            if (n >= 0 && !binds.bind.count(n))
            {
                // The parent's space goes to the joint's space, then by the joint's bind to world.
                // With pure translations, a joint resting 10 along x from its parent and bound at
                // x = 12 puts the parent's bind at x = 2. Joints have their binds already, so they
                // are never replaced here, and a node shared by several joints is placed from the
                // first that reaches it.
                binds.bind[n] = Inverse(below) * binds.bind[joint];
                binds.members.push_back(n);
            }
        }
    }
    for (const auto& [node, bind] : binds.bind)
        binds.inverse.emplace(node, Inverse(bind));
    return binds;
}

// The heaviest joint (a rank in the skin) of every vertex of a primitive, -1 for none.
std::vector<int> heaviest_joints(const source::Primitive& p)
{
    const size_t count = p.positions.size();
    std::vector<int> best(count, -1);
    for (size_t v = 0; v < count; ++v)
    {
        float weight = 0.0f;
        for (size_t k = v * p.influences; k < (v + 1) * p.influences; ++k)
        {
            const float w = p.weights[k];
            // Written as a negation so that a NaN weight is skipped along with zero and negative
            // ones.
            if (!(w > 0.0f))
                continue;
            // Equal weights go to the lower rank, so the result does not depend on the order of
            // influences: 0.5 for rank 3 followed by 0.5 for rank 1 gives 1.
            if (w > weight || (w == weight && int(p.joints[k]) < best[v]))
            {
                weight = w;
                best[v] = p.joints[k];
            }
        }
    }
    return best;
}

// The host mesh of a plan with its vertices welded by position and joint.
class Welder
{
public:
    Welder(const SkinPlan& plan, const AxisConversion& axes, const Matrix3& mesh_world)
        : plan_(plan), axes_(axes), mesh_world_(mesh_world), mesh_world_inverse_(Inverse(mesh_world))
    {
    }

    // Returns each source vertex's welded vertex.
    std::vector<unsigned> add(const source::Primitive& p, unsigned material)
    {
        // May be called for several primitives in turn. The weld and texture indexes live in the
        // object, so vertices also weld across primitives.
        const std::vector<int> best = heaviest_joints(p);
        std::vector<unsigned> vertex_of(p.positions.size());
        for (size_t v = 0; v < p.positions.size(); ++v)
            vertex_of[v] = weld(p, v, best[v]);
        // Indices left over after the last whole triangle are ignored: 7 indices make two faces.
        for (size_t i = 0; i + 2 < p.indices.size(); i += 3)
            add_face(p, &p.indices[i], vertex_of, material);
        return vertex_of;
    }

    // Holds faces and texture data at first; bind_vertices adds the vertices from welded in the
    // same order, which keeps the face indices right.
    SceneMesh mesh;
    std::vector<WeldedVertex> welded;
    std::vector<NormalLink> normals;
    // Counts source vertices before welding, so it can exceed the number of welded vertices bound
    // this way.
    size_t unweighted = 0;

private:
    unsigned weld(const source::Primitive& p, size_t v, int rank)
    {
        // A vertex without weights follows the skeleton's root (the first joint where the
        // joints have no common ancestor).
        const int root = plan_.skeleton_root >= 0 ? plan_.skeleton_root : plan_.joints.front();
        const int joint = rank < 0 ? root : plan_.joints[size_t(rank)];
        if (rank < 0)
            ++unweighted;
        const Point3 position = axes_.point(to_point3(p.positions[v])) * mesh_world_;
        const WeldKey key{float_bits(position.x), float_bits(position.y), float_bits(position.z), joint};
        // The next free index is offered as the value. With 5 welded vertices a new key receives
        // 5, equal to the size, and is appended below; a known key returns its old index, which is
        // less than 5.
        auto found = weld_index_.try_emplace(key, unsigned(welded.size())).first;
        if (found->second == welded.size())
            welded.push_back({position, joint, -1});
        if (!p.normals.empty())
            add_normal(welded[found->second],
                       transform_normal(mesh_world_inverse_, axes_.point(to_point3(p.normals[v]))));
        return found->second;
    }

    void add_normal(WeldedVertex& vertex, const Point3& normal)
    {
        // link points at the index to be written: first_normal for an empty list, else the last
        // link's next. An equal normal ends the search, so it counts once in the later average
        // however many corners carry it.
        int* link = &vertex.first_normal;
        while (*link >= 0)
        {
            if (normals[size_t(*link)].normal == normal)
                return;
            link = &normals[size_t(*link)].next;
        }
        *link = int(normals.size());
        // Must follow the write through link, which may point into this very vector: growing it
        // can move the links.
        normals.push_back({normal, -1});
    }

    void add_face(const source::Primitive& p, const uint32_t* corners, const std::vector<unsigned>& vertex_of,
                  unsigned material)
    {
        Face face;
        TVFace texture_face;
        for (int c = 0; c < 3; ++c)
        {
            const uint32_t v = corners[c];
            face.v[c] = vertex_of[v];
            // Texture coordinates have the origin at the bottom left, as the host holds
            // them; corners of a primitive without any share (0, 0).
            const source::Vec2 uv = p.uvs.empty() ? source::Vec2{} : p.uvs[v];
            // Packs the bits of both coordinates into one exact key. Texture vertices are shared
            // by equal coordinates alone, independent of how positions weld.
            const uint64_t key = uint64_t(float_bits(uv.x)) << 32 | float_bits(uv.y);
            auto found = uv_index_.try_emplace(key, unsigned(mesh.texture_vertices.size())).first;
            if (found->second == mesh.texture_vertices.size())
                mesh.texture_vertices.push_back(UVVert(uv.x, uv.y, 0.0f));
            texture_face.t[c] = found->second;
        }
        face.setMatID(MtlID(material));
        mesh.faces.push_back(face);
        mesh.texture_faces.push_back(texture_face);
    }

    // Held by reference, like axes_, so both must outlive the welder.
    const SkinPlan& plan_;
    const AxisConversion& axes_;
    Matrix3 mesh_world_;
    Matrix3 mesh_world_inverse_;
    std::unordered_map<WeldKey, unsigned, WeldHash> weld_index_;
    std::unordered_map<uint64_t, unsigned, UvHash> uv_index_;
};

// Fills the welder's mesh with vertices, so it must run before build_skin moves that mesh away.
// The modifier's vertices are pushed in the same loop and therefore share the mesh's vertex
// indices.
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
        // World position into the bone's space at bind time: with a bone bound at x = 10,
        // unrotated, a vertex at x = 12 gets the offset 2.
        bound.offset = vertex.position * binds.inverse.at(vertex.joint);
        skin->vertices.emplace_back(bound);
        if (all_normals)
        {
            Point3 sum;
            for (int n = vertex.first_normal; n >= 0; n = welder.normals[size_t(n)].next)
                sum += welder.normals[size_t(n)].normal;
            const Point3 normal = Normalize(sum);
            // Opposite normals such as (0, 0, 1) and (0, 0, -1) cancel out. A result without
            // positive length is not stored, and the vertex keeps an empty list.
            if (normal.LengthSquared() > 0.0f)
                mesh.render_normals[v].push_back(normal);
        }
    }
    return skin;
}

// Where each source vertex went, for the reports that compare the source with the export.
SkinWeld record_weld(const SkinPlan& plan, std::vector<std::vector<unsigned>> vertex_of,
                     const PhysiqueModifier& skin)
{
    SkinWeld weld;
    // The source node, even when a separate holder carries the mesh. vertex_of runs parallel to
    // plan.primitives, and its values index bone and offset.
    weld.node = plan.source;
    weld.primitives = plan.primitives;
    weld.vertex_of = std::move(vertex_of);
    for (const std::optional<PhysiqueVertex>& vertex : skin.vertices)
    {
        // An empty name stands for a vertex without a bone, so that the lists stay parallel to the
        // welded vertices.
        weld.bone.push_back(vertex && vertex->bone ? vertex->bone->GetName() : "");
        const Point3 offset = vertex ? vertex->offset : Point3();
        weld.offset.push_back({offset.x, offset.y, offset.z});
    }
    return weld;
}

} // namespace

// Node indices of the description are used directly as table indices, so the table must number the
// source nodes as the description does.
std::vector<SkinPlan> plan_skins(const source::Description& description, NodeTable& table,
                                 ImportReport& report)
{
    std::vector<SkinPlan> plans;
    const size_t source_count = description.nodes.size();
    for (size_t i = 0; i < source_count; ++i)
    {
        const source::Node& node = description.nodes[i];
        if (node.mesh < 0 || node.skin < 0)
            continue;
        SkinPlan plan;
        plan.source = int(i);
        plan.node = int(i);
        plan.mesh = node.mesh;
        plan.skin = node.skin;
        const source::Mesh& mesh = description.meshes[size_t(node.mesh)];
        for (size_t p = 0; p < mesh.primitives.size(); ++p)
            if (mesh.primitives[p].influences)
                plan.primitives.push_back(p);
        plan.joints = description.skins[size_t(node.skin)].joints;
        // Without weighted primitives or joints there is nothing to bind; front() below also needs
        // at least one joint.
        if (plan.primitives.empty() || plan.joints.empty())
            continue;
        plan.skeleton_root = plan.joints.front();
        for (int j : plan.joints)
            plan.skeleton_root = table.common_ancestor(plan.skeleton_root, j);
        const int source_parent = node.parent;
        // The source parent stays if it holds the skeleton's root. Otherwise, for a mesh under one
        // group and its skeleton under another, the mesh moves up to the nearest node the table
        // finds above both.
        plan.parent = table.holds(source_parent, plan.skeleton_root)
                          ? source_parent
                          : table.common_ancestor(source_parent, plan.skeleton_root);
        bool holds_bone = false;
        for (int j : plan.joints)
            holds_bone = holds_bone || table.holds(int(i), j);
        const std::string& name = node.name;
        // plan.source keeps pointing at the original node, whose mesh and name are still read;
        // plan.node alone changes to the holder.
        if (holds_bone)
        {
            plan.node = table.add_mesh_holder(int(i));
            report.notes.push_back(name + ": a bone of its own skin; its mesh is held by a new node '" +
                                   name + "' beside it");
        }
        else if (plan.parent != source_parent)
            report.notes.push_back(
                name + " placed under " +
                (plan.parent < 0 ? std::string("the scene root") : table.nodes()[size_t(plan.parent)].name) +
                ", which holds its whole skeleton");
        plans.push_back(std::move(plan));
    }
    return plans;
}

void build_skin(const source::Description& description, const SkinPlan& plan, const NodeTable& table,
                const HostNodes& host, const AxisConversion& axes, Scene& scene, ImportReport& report)
{
    const std::vector<ImportedNode>& nodes = table.nodes();
    const ImportedNode& mesh_node = nodes[size_t(plan.source)];
    // bind_shape tells whether vertices still have to be placed by the mesh node's world
    // transform; otherwise identity leaves them where they are stored.
    const Matrix3 mesh_world =
        description.bind_shape == source::BindShape::mesh_node_world ? mesh_node.world : Matrix3(1);
    const source::Mesh& mesh = description.meshes[size_t(plan.mesh)];
    const Binds binds = compute_binds(description.skins[size_t(plan.skin)], plan, host, axes, mesh_world);

    Welder welder(plan, axes, mesh_world);
    std::vector<int> materials;
    bool any_uvs = false;
    bool all_normals = true;
    std::vector<std::vector<unsigned>> vertex_of;
    for (size_t p : plan.primitives)
    {
        const source::Primitive& primitive = mesh.primitives[p];
        any_uvs = any_uvs || !primitive.uvs.empty();
        all_normals = all_normals && !primitive.normals.empty();
        // Material ids are numbered by first use within this mesh: primitives with source
        // materials 7, 2, 7 get the ids 0, 1, 0.
        unsigned material = 0;
        while (material < materials.size() && materials[material] != primitive.material)
            ++material;
        if (material == materials.size())
            materials.push_back(primitive.material);
        vertex_of.push_back(welder.add(primitive, material));
    }
    welder.mesh.has_texture_faces = any_uvs;
    // add_face writes a texture face for every face, so that the two lists match when only some
    // primitives have coordinates. If none has, these placeholders are dropped.
    if (!any_uvs)
    {
        welder.mesh.texture_faces.clear();
        welder.mesh.texture_vertices.clear();
    }
    SceneNode* node = host.node[size_t(plan.node)];
    std::unique_ptr<PhysiqueModifier> skin = bind_vertices(welder, binds, host, node, all_normals);
    // Taken here because skin is moved into the derived object below.
    if (report.source)
        report.source->skins.push_back(record_weld(plan, std::move(vertex_of), *skin));

    if (binds.members.size() > plan.joints.size())
    {
        std::vector<std::string> added;
        for (size_t m = plan.joints.size(); m < binds.members.size(); ++m)
            added.push_back(nodes[size_t(binds.members[m])].name);
        report.notes.push_back(mesh_node.name +
                               ": bones added between the skeleton's root and its joints: " + joined(added));
    }
    if (welder.unweighted)
        report.warnings.push_back(
            mesh_node.name + ": " + std::to_string(welder.unweighted) +
            " vertices without weights bound to the skeleton's root " +
            nodes[size_t(plan.skeleton_root >= 0 ? plan.skeleton_root : plan.joints.front())].name);
    // plan.primitives lists those with influences, so the difference is the number left out.
    if (mesh.primitives.size() > plan.primitives.size())
        report.warnings.push_back(mesh_node.name + ": " +
                                  std::to_string(mesh.primitives.size() - plan.primitives.size()) +
                                  " unskinned meshes of the node left out of its skinned mesh");

    auto derived = std::make_unique<SceneDerivedObject>(
        std::make_unique<SceneTriObject>(std::move(welder.mesh), scene.ledger()), scene.ledger());
    derived->add_modifier(std::move(skin));
    node->set_object(std::move(derived));
}
