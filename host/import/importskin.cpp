#include "host/import/importskin.h"

#include "host/scene/physique.h"
#include "host/scene/scene.h"
#include "host/scene/scenemesh.h"

#include <assimp/scene.h>

#include <cstring>
#include <map>
#include <tuple>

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

struct WeldedVertex
{
    Point3 position;
    int joint;
    std::vector<Point3> normals;
};

} // namespace

std::vector<SkinPlan> plan_skins(const aiScene& scene, NodeTable& table, ImportReport& report)
{
    std::vector<SkinPlan> plans;
    std::vector<std::string> ambiguous;
    std::vector<std::string> missing;
    const size_t source_count = table.nodes().size();
    for (size_t i = 0; i < source_count; ++i)
    {
        const std::vector<ImportedNode>& nodes = table.nodes();
        const aiNode& node = *nodes[i].source;
        SkinPlan plan;
        plan.source = int(i);
        plan.node = int(i);
        for (unsigned m = 0; m < node.mNumMeshes; ++m)
        {
            const unsigned index = node.mMeshes[m];
            const aiMesh* mesh = index < scene.mNumMeshes ? scene.mMeshes[index] : nullptr;
            if (!mesh || !(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
                continue;
            if (mesh->mNumBones == 0)
                continue;
            plan.meshes.push_back(index);
            for (unsigned b = 0; b < mesh->mNumBones; ++b)
            {
                const std::string name = mesh->mBones[b]->mName.C_Str();
                const int joint = table.find(name);
                if (joint < 0)
                {
                    missing.push_back(name);
                    continue;
                }
                if (table.ambiguous(name))
                    ambiguous.push_back(name);
                bool known = false;
                for (int j : plan.joints)
                    known = known || j == joint;
                if (!known)
                    plan.joints.push_back(joint);
            }
        }
        if (plan.meshes.empty())
            continue;
        if (plan.joints.empty())
        {
            report.warnings.push_back(nodes[i].name +
                                      ": its skin names no node of the scene; left unskinned");
            continue;
        }
        plan.skeleton_root = plan.joints.front();
        for (int j : plan.joints)
            plan.skeleton_root = table.common_ancestor(plan.skeleton_root, j);
        const int source_parent = nodes[i].parent;
        plan.parent = table.holds(source_parent, plan.skeleton_root)
                          ? source_parent
                          : table.common_ancestor(source_parent, plan.skeleton_root);
        bool holds_bone = false;
        for (int j : plan.joints)
            holds_bone = holds_bone || table.holds(int(i), j);
        const std::string name = nodes[i].name;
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
        plans.push_back(plan);
    }
    if (!ambiguous.empty())
        report.warnings.push_back("joints named like other nodes, taken as the first node of the name: " +
                                  joined(ambiguous));
    if (!missing.empty())
        report.warnings.push_back("joints that name no node (their weights are ignored): " + joined(missing));
    return plans;
}

void build_skin(const aiScene& source, const SkinPlan& plan, const NodeTable& table, const HostNodes& host,
                const AxisConversion& axes, bool mesh_in_world, Scene& scene, ImportReport& report)
{
    const std::vector<ImportedNode>& nodes = table.nodes();
    const ImportedNode& mesh_node = nodes[size_t(plan.source)];
    const Matrix3 mesh_world = mesh_in_world ? Matrix3(1) : mesh_node.world;
    const Matrix3 mesh_world_inverse = Inverse(mesh_world);

    // Bind transforms of the joints, from the first mesh that binds each.
    std::map<int, Matrix3> binds;
    std::map<int, int> joint_rank;
    for (size_t j = 0; j < plan.joints.size(); ++j)
        joint_rank[plan.joints[j]] = int(j);
    for (unsigned index : plan.meshes)
    {
        const aiMesh& mesh = *source.mMeshes[index];
        for (unsigned b = 0; b < mesh.mNumBones; ++b)
        {
            const aiBone& bone = *mesh.mBones[b];
            const int joint = table.find(bone.mName.C_Str());
            if (joint < 0 || binds.count(joint))
                continue;
            aiMatrix4x4 bind = bone.mOffsetMatrix;
            bind.Inverse();
            binds[joint] = rigid_matrix(axes.transform(to_matrix3(bind)) * mesh_world);
        }
    }

    // Nodes between the skeleton's root and each joint, placed from the joint below them by
    // their host rest transforms.
    std::vector<int> members = plan.joints;
    for (int joint : plan.joints)
    {
        Matrix3 below(1); // from the joint's space to the current node's
        for (int n = joint; n != plan.skeleton_root && n >= 0;)
        {
            const int up = host.parent[size_t(n)];
            below = below * (host.world[size_t(n)] * Inverse(up < 0 ? Matrix3(1) : host.world[size_t(up)]));
            n = up;
            if (n >= 0 && !binds.count(n))
            {
                binds[n] = Inverse(below) * binds[joint];
                members.push_back(n);
            }
        }
    }

    // Welding.
    SceneMesh host_mesh;
    std::vector<WeldedVertex> welded;
    std::map<std::tuple<uint32_t, uint32_t, uint32_t, int>, unsigned> weld_index;
    std::map<std::pair<uint32_t, uint32_t>, unsigned> uv_index;
    std::vector<unsigned> materials;
    bool any_uvs = false;
    bool all_normals = true;
    for (unsigned index : plan.meshes)
    {
        any_uvs = any_uvs || source.mMeshes[index]->HasTextureCoords(0);
        all_normals = all_normals && source.mMeshes[index]->HasNormals();
    }
    size_t unweighted = 0;
    size_t skipped_faces = 0;
    for (unsigned index : plan.meshes)
    {
        const aiMesh& mesh = *source.mMeshes[index];
        unsigned material = 0;
        while (material < materials.size() && materials[material] != mesh.mMaterialIndex)
            ++material;
        if (material == materials.size())
            materials.push_back(mesh.mMaterialIndex);

        // The heaviest joint of every vertex.
        std::vector<float> best_weight(mesh.mNumVertices, 0.0f);
        std::vector<int> best_joint(mesh.mNumVertices, -1);
        for (unsigned b = 0; b < mesh.mNumBones; ++b)
        {
            const aiBone& bone = *mesh.mBones[b];
            const int joint = table.find(bone.mName.C_Str());
            if (joint < 0)
                continue;
            const int rank = joint_rank[joint];
            for (unsigned w = 0; w < bone.mNumWeights; ++w)
            {
                const aiVertexWeight& weight = bone.mWeights[w];
                if (weight.mVertexId >= mesh.mNumVertices || !(weight.mWeight > 0.0f))
                    continue;
                const unsigned v = weight.mVertexId;
                const int held = best_joint[v];
                if (weight.mWeight > best_weight[v] ||
                    (weight.mWeight == best_weight[v] && (held < 0 || rank < joint_rank[held])))
                {
                    best_weight[v] = weight.mWeight;
                    best_joint[v] = joint;
                }
            }
        }

        std::vector<unsigned> vertex_of(mesh.mNumVertices);
        for (unsigned v = 0; v < mesh.mNumVertices; ++v)
        {
            int joint = best_joint[v];
            if (joint < 0)
            {
                joint = plan.skeleton_root;
                ++unweighted;
            }
            const Point3 position = axes.point(to_point3(mesh.mVertices[v])) * mesh_world;
            const auto key = std::make_tuple(float_bits(position.x), float_bits(position.y),
                                             float_bits(position.z), joint);
            auto found = weld_index.find(key);
            if (found == weld_index.end())
            {
                found = weld_index.emplace(key, unsigned(welded.size())).first;
                welded.push_back({position, joint, {}});
            }
            vertex_of[v] = found->second;
            if (mesh.HasNormals())
            {
                const Point3 normal =
                    transform_normal(mesh_world_inverse, axes.point(to_point3(mesh.mNormals[v])));
                std::vector<Point3>& list = welded[found->second].normals;
                bool known = false;
                for (const Point3& n : list)
                    known = known || n == normal;
                if (!known)
                    list.push_back(normal);
            }
        }

        for (unsigned f = 0; f < mesh.mNumFaces; ++f)
        {
            const aiFace& face = mesh.mFaces[f];
            if (face.mNumIndices != 3 || face.mIndices[0] >= mesh.mNumVertices ||
                face.mIndices[1] >= mesh.mNumVertices || face.mIndices[2] >= mesh.mNumVertices)
            {
                ++skipped_faces;
                continue;
            }
            Face host_face;
            TVFace texture_face;
            for (int c = 0; c < 3; ++c)
            {
                const unsigned v = face.mIndices[c];
                host_face.v[c] = vertex_of[v];
                // Assimp gives texture coordinates with the origin at the bottom left, as the
                // host holds them; corners of a mesh without any share (0, 0).
                const aiVector3D uv =
                    mesh.HasTextureCoords(0) ? mesh.mTextureCoords[0][v] : aiVector3D(0, 0, 0);
                const auto key = std::make_pair(float_bits(uv.x), float_bits(uv.y));
                auto found = uv_index.find(key);
                if (found == uv_index.end())
                {
                    found = uv_index.emplace(key, unsigned(host_mesh.texture_vertices.size())).first;
                    host_mesh.texture_vertices.push_back(UVVert(uv.x, uv.y, 0.0f));
                }
                texture_face.t[c] = found->second;
            }
            host_face.setMatID(MtlID(material));
            host_mesh.faces.push_back(host_face);
            host_mesh.texture_faces.push_back(texture_face);
        }
    }
    host_mesh.has_texture_faces = any_uvs;
    if (!any_uvs)
    {
        host_mesh.texture_faces.clear();
        host_mesh.texture_vertices.clear();
    }

    auto skin = std::make_unique<PhysiqueModifier>();
    SceneNode* node = host.node[size_t(plan.node)];
    skin->skinned_node = node;
    for (int member : members)
        skin->set_bind(host.node[size_t(member)], binds[member]);
    host_mesh.vertices.reserve(welded.size());
    skin->vertices.reserve(welded.size());
    if (all_normals)
    {
        host_mesh.has_render_normals = true;
        host_mesh.render_normals.resize(welded.size());
    }
    for (size_t v = 0; v < welded.size(); ++v)
    {
        const WeldedVertex& vertex = welded[v];
        host_mesh.vertices.push_back(vertex.position);
        PhysiqueVertex bound;
        bound.bone = host.node[size_t(vertex.joint)];
        bound.offset = vertex.position * Inverse(binds[vertex.joint]);
        skin->vertices.emplace_back(bound);
        if (all_normals)
        {
            Point3 sum;
            for (const Point3& n : vertex.normals)
                sum += n;
            const Point3 normal = Normalize(sum);
            if (normal.LengthSquared() > 0.0f)
                host_mesh.render_normals[v].push_back(normal);
        }
    }

    if (members.size() > plan.joints.size())
    {
        std::vector<std::string> added;
        for (size_t m = plan.joints.size(); m < members.size(); ++m)
            added.push_back(nodes[size_t(members[m])].name);
        report.notes.push_back(mesh_node.name +
                               ": bones added between the skeleton's root and its joints: " + joined(added));
    }
    if (unweighted)
        report.warnings.push_back(mesh_node.name + ": " + std::to_string(unweighted) +
                                  " vertices without weights bound to the skeleton's root " +
                                  nodes[size_t(plan.skeleton_root)].name);
    if (skipped_faces)
        report.warnings.push_back(mesh_node.name + ": " + std::to_string(skipped_faces) +
                                  " faces that are not triangles left out");
    const aiNode& source_node = *mesh_node.source; // a plan's source is a node of the file
    if (source_node.mNumMeshes > plan.meshes.size())
        report.warnings.push_back(mesh_node.name + ": " +
                                  std::to_string(source_node.mNumMeshes - plan.meshes.size()) +
                                  " unskinned meshes of the node left out of its skinned mesh");

    auto derived = std::make_unique<SceneDerivedObject>(
        std::make_unique<SceneTriObject>(std::move(host_mesh), scene.ledger()), scene.ledger());
    derived->add_modifier(std::move(skin));
    node->set_object(std::move(derived));
}
