/*
 * Turns a node's triangle meshes into one source::Mesh and, where they carry bones, one
 * source::Skin. read_meshes walks the description's nodes and read_node_meshes handles one of
 * them: read_primitive copies geometry, a JointResolver finds the node behind a bone, and
 * read_influences writes weights against places in the skin's joint list. The NodeIndex has to be
 * filled beforehand, because bones are matched by name and, where names are shared, by rest world
 * transforms. Numbers that are not finite and ambiguous joints throw SceneError, while a bone
 * without a node only leads to a warning.
 */
#include "host/import/assimp/assimpparts.h"

#include "host/import/description/sceneerror.h"
#include "host/import/description/sourcemath.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace assimp_reader
{

namespace
{

// True when a is b or one of its ancestors (-1 stands for the scene's root).
bool holds(const source::Description& d, int a, int b)
{
    // Has to be caught before the walk, which ends at -1 and would never match it.
    if (a < 0)
        return true;
    for (int n = b; n >= 0; n = d.nodes[size_t(n)].parent)
        if (n == a)
            return true;
    return false;
}

// Climbs from a and returns the first node that also holds b, so the answer is the deepest one
// they share. -1 means that they meet only at the scene's root; a negative a gives that at once.
int common_ancestor(const source::Description& d, int a, int b)
{
    for (int n = a; n >= 0; n = d.nodes[size_t(n)].parent)
        if (holds(d, n, b))
            return n;
    return -1;
}

// One tolerance serves all 16 entries and grows with the largest of either matrix: with a
// translation of 100, entries may differ by 1e-3 * 101 = 0.101. Reading on from a1 relies on
// aiMatrix4x4 holding its floats in a row.
bool near_matrix(const aiMatrix4x4& a, const aiMatrix4x4& b)
{
    const float* x = &a.a1;
    const float* y = &b.a1;
    float size = 0;
    for (int i = 0; i < 16; ++i)
        size = std::max({size, std::fabs(x[i]), std::fabs(y[i])});
    for (int i = 0; i < 16; ++i)
        if (std::fabs(x[i] - y[i]) > 1e-3f * (1 + size))
            return false;
    return true;
}

// The joints of one mesh node, by name, settled against the node tree.
class JointResolver
{
public:
    JointResolver(const aiScene& scene, const NodeIndex& nodes, const source::Description& d, int mesh_node)
        : scene_(scene), nodes_(nodes), d_(d), mesh_node_(mesh_node)
    {
        // The skeleton as far as its unshared names tell.
        bool any = false;
        for_each_bone(
            [&](const aiBone& bone)
            {
                auto found = nodes_.by_name.find(bone.mName.C_Str());
                // A shared name cannot be placed yet: resolve needs the finished root_ for that.
                if (found == nodes_.by_name.end() || found->second.size() != 1)
                    return;
                // any is kept apart from root_ because -1 is also a real answer: once two joints
                // meet only at the scene's root, root_ has to stay -1 and not start afresh from
                // the next bone.
                root_ = any ? common_ancestor(d_, root_, found->second.front()) : found->second.front();
                any = true;
            });
        if (!any)
            root_ = -1;
    }

    // The node of a bone, or -1 when no node has its name. Throws SceneError when several
    // still qualify.
    int resolve(const aiBone& bone) const
    {
        const std::string name = bone.mName.C_Str();
        auto found = nodes_.by_name.find(name);
        if (found == nodes_.by_name.end())
            return -1;
        if (found->second.size() == 1)
            return found->second.front();
        std::vector<int> inside;
        // A candidate must carry no mesh and lie beneath or above root_. Above counts too, because
        // root_ comes from unshared names alone, and joints higher up may have shared ones. With
        // root_ at -1 the position rules nothing out.
        for (int c : found->second)
            if (nodes_.source[size_t(c)]->mNumMeshes == 0 && (holds(d_, root_, c) || holds(d_, c, root_)))
                inside.push_back(c);
        if (inside.size() > 1)
        {
            // Several bones of one name in the skeleton: the one the bind pose was taken from.
            std::vector<int> agreeing;
            for (int c : inside)
            {
                // The offset takes the mesh's space to the joint's at bind, so the joint's world
                // times the offset tells where the mesh stood. For a joint still in its bind pose
                // that is the identity, if the vertices were bound in world space, or else the
                // mesh node's own world transform.
                const aiMatrix4x4 at_bind = nodes_.world[size_t(c)] * bone.mOffsetMatrix;
                if (near_matrix(at_bind, aiMatrix4x4()) ||
                    near_matrix(at_bind, nodes_.world[size_t(mesh_node_)]))
                    agreeing.push_back(c);
            }
            inside = agreeing;
        }
        // No candidate left is as undecided as several, so both throw rather than tie the skin to
        // a guess. A lone candidate gets here without the bind pose test.
        if (inside.size() != 1)
            throw SceneError(d_.path + ": the joint '" + name + "' of " + d_.nodes[size_t(mesh_node_)].name +
                             "'s skin names " + std::to_string(found->second.size()) +
                             " nodes, and the skeleton does not tell which it is");
        return inside.front();
    }

    // Passes over the same meshes as read_node_meshes does, so that root_ is drawn from the very
    // bones that are resolved later.
    template <class F> void for_each_bone(F f) const
    {
        const aiNode& node = *nodes_.source[size_t(mesh_node_)];
        for (unsigned m = 0; m < node.mNumMeshes; ++m)
        {
            if (node.mMeshes[m] >= scene_.mNumMeshes)
                continue;
            const aiMesh& mesh = *scene_.mMeshes[node.mMeshes[m]];
            if (mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE)
                for (unsigned b = 0; b < mesh.mNumBones; ++b)
                    f(*mesh.mBones[b]);
        }
    }

private:
    const aiScene& scene_;
    const NodeIndex& nodes_;
    const source::Description& d_;
    int mesh_node_;
    // The deepest node that holds all joints with unshared names, or -1 for the scene's root.
    // Fixed once the constructor is done.
    int root_ = -1;
};

// The vertex data and triangles of one mesh; skipped counts faces that are not triangles.
source::Primitive read_primitive(const aiMesh& mesh, const std::string& path, const std::string& node,
                                 size_t& skipped)
{
    source::Primitive p;
    const unsigned count = mesh.mNumVertices;
    const std::string what = "the mesh of node " + node;
    p.positions.resize(count);
    for (unsigned v = 0; v < count; ++v)
        p.positions[v] = {mesh.mVertices[v].x, mesh.mVertices[v].y, mesh.mVertices[v].z};
    require_finite(&p.positions.data()->x, 3 * size_t(count), path, what + " (a position)");
    if (mesh.HasNormals())
    {
        p.normals.resize(count);
        for (unsigned v = 0; v < count; ++v)
            p.normals[v] = {mesh.mNormals[v].x, mesh.mNormals[v].y, mesh.mNormals[v].z};
        require_finite(&p.normals.data()->x, 3 * size_t(count), path, what + " (a normal)");
    }
    if (mesh.HasTextureCoords(0))
    {
        p.uvs.resize(count);
        for (unsigned v = 0; v < count; ++v)
            p.uvs[v] = {mesh.mTextureCoords[0][v].x, mesh.mTextureCoords[0][v].y};
        require_finite(&p.uvs.data()->x, 2 * size_t(count), path, what + " (a texture coordinate)");
    }
    p.indices.reserve(size_t(mesh.mNumFaces) * 3);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f)
    {
        const aiFace& face = mesh.mFaces[f];
        // The count is tested first, so that three indices exist when they are read. A face that
        // names a vertex at or beyond count is skipped too, which keeps the stored indices within
        // positions.
        if (face.mNumIndices != 3 || face.mIndices[0] >= count || face.mIndices[1] >= count ||
            face.mIndices[2] >= count)
        {
            ++skipped;
            continue;
        }
        p.indices.insert(p.indices.end(), face.mIndices, face.mIndices + 3);
    }
    p.material = int(mesh.mMaterialIndex);
    return p;
}

// The weights of a mesh's bones as (joint, weight) pairs per vertex, joints numbered by
// rank (their place in the skin): counted first, then filled, so that nothing is allocated
// per vertex.
void read_influences(const aiMesh& mesh, const std::vector<int>& rank_of_bone, const std::string& path,
                     source::Primitive& p)
{
    // Both passes must filter by this test and by rank alike: the first sizes the slots, and a
    // weight that only the second let through would spill into the next vertex's. Weights of zero
    // or less take no slot.
    auto counts = [&](const aiVertexWeight& weight)
    { return weight.mVertexId < mesh.mNumVertices && weight.mWeight > 0.0f; };
    std::vector<unsigned> filled(mesh.mNumVertices, 0);
    for (unsigned b = 0; b < mesh.mNumBones; ++b)
    {
        const aiBone& bone = *mesh.mBones[b];
        for (unsigned w = 0; w < bone.mNumWeights; ++w)
        {
            // Tested ahead of the rank, so a bad weight throws even on a bone that has no node.
            if (!std::isfinite(bone.mWeights[w].mWeight))
                throw SceneError(path + ": bone " + bone.mName.C_Str() +
                                 " holds a weight that is not finite");
            if (rank_of_bone[b] >= 0 && counts(bone.mWeights[w]))
                ++filled[bone.mWeights[w].mVertexId];
        }
    }
    // All vertices get as many slots as the fullest one needs, and at least one. Slots left over
    // keep joint 0 with weight 0, which adds nothing.
    p.influences = std::max(1u, filled.empty() ? 1u : *std::max_element(filled.begin(), filled.end()));
    p.joints.assign(filled.size() * p.influences, 0);
    p.weights.assign(filled.size() * p.influences, 0.0f);
    // From here on filled holds a vertex's next free slot, no longer its total.
    std::fill(filled.begin(), filled.end(), 0u);
    for (unsigned b = 0; b < mesh.mNumBones; ++b)
    {
        if (rank_of_bone[b] < 0)
            continue;
        const aiBone& bone = *mesh.mBones[b];
        for (unsigned w = 0; w < bone.mNumWeights; ++w)
            if (counts(bone.mWeights[w]))
            {
                const unsigned v = bone.mWeights[w].mVertexId;
                // With 3 influences, the second weight of vertex 2 goes to 2 * 3 + 1 = 7.
                const size_t at = size_t(v) * p.influences + filled[v]++;
                // Fits 16 bits because read_node_meshes stops at 65,536 joints, which makes 65,535
                // the highest rank.
                p.joints[at] = uint16_t(rank_of_bone[b]);
                p.weights[at] = bone.mWeights[w].mWeight;
            }
    }
}

struct NodeMeshes
{
    source::Mesh mesh;
    source::Skin skin;
    std::vector<std::string> missing; // bone names no node has
    size_t skipped_faces = 0;
    bool any_bones = false;
};

NodeMeshes read_node_meshes(const aiScene& scene, const NodeIndex& nodes, const source::Description& d, int i)
{
    const aiNode& node = *nodes.source[size_t(i)];
    const std::string& name = d.nodes[size_t(i)].name;
    NodeMeshes out;
    out.mesh.name = name;
    out.skin.name = name;
    // One resolver serves all of the node's meshes, as they share one skin.
    const JointResolver joints(scene, nodes, d, i);
    for (unsigned m = 0; m < node.mNumMeshes; ++m)
    {
        if (node.mMeshes[m] >= scene.mNumMeshes)
            continue;
        const aiMesh& mesh = *scene.mMeshes[node.mMeshes[m]];
        // Assimp is asked to sort by primitive type, so points and lines sit in meshes of their
        // own and no triangle is lost here.
        if (!(mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
            continue;
        size_t skipped = 0;
        source::Primitive p = read_primitive(mesh, d.path, name, skipped);
        if (mesh.mNumBones)
        {
            out.any_bones = true;
            out.skipped_faces += skipped;
            // -1 stays for a bone without a node, and read_influences leaves its weights out.
            std::vector<int> rank_of_bone(mesh.mNumBones, -1);
            for (unsigned b = 0; b < mesh.mNumBones; ++b)
            {
                const aiBone& bone = *mesh.mBones[b];
                // Has to precede resolve, whose bind pose comparison needs finite numbers.
                require_finite(bone.mOffsetMatrix, d.path, std::string("bone ") + bone.mName.C_Str());
                const int joint = joints.resolve(bone);
                if (joint < 0)
                {
                    out.missing.push_back(bone.mName.C_Str());
                    continue;
                }
                auto known = std::find(out.skin.joints.begin(), out.skin.joints.end(), joint);
                // For a new joint this is the place it is about to take: with joints {4, 9}, node
                // 9 has rank 1 and node 12 gets rank 2. joints and inverse_bind grow together, so
                // one rank serves both.
                rank_of_bone[b] = int(known - out.skin.joints.begin());
                if (known == out.skin.joints.end())
                {
                    if (out.skin.joints.size() > 65535)
                        throw SceneError(d.path + ": " + name + "'s skin has more than 65,536 joints");
                    out.skin.joints.push_back(joint);
                    out.skin.inverse_bind.push_back(to_mat4(bone.mOffsetMatrix));
                }
            }
            read_influences(mesh, rank_of_bone, d.path, p);
        }
        out.mesh.primitives.push_back(std::move(p));
    }
    return out;
}

// Assimp 5.2 converts a COLLADA file's <unit> u by a scale S(u) on its root node, and divides
// the bone offset matrices by the unit as well (S(1/u) * inverse bind): the skeleton comes out
// in metres, and the skinned mesh at the file's own size, displaced from it. The offsets are
// taken back to S(u) * offset, so that the skin places the mesh in metres as the skeleton is,
// where they carry that factor (offsets of another reader's making are left as they are).
void undo_collada_offset_scale(source::Description& out)
{
    if (out.format != source::Format::collada || !out.unit_declared || out.metres_per_unit == 1)
        return;
    const double u = out.metres_per_unit;
    for (source::Skin& skin : out.skins)
    {
        if (skin.inverse_bind.empty())
            continue;
        // The cube root of the determinant is the offset's scale where that is uniform. For u =
        // 0.01, an offset with the factor has scale 100, and 100 * 0.01 - 1 = 0 passes; one
        // without it has scale 1, gives -0.99 and is left alone. The first joint decides for the
        // whole skin.
        const double scale = std::cbrt(std::fabs(source::determinant3(skin.inverse_bind.front())));
        // Negated so that a scale that is not a number leaves the skin as it is, too.
        if (!(std::fabs(scale * u - 1) < 1e-3))
            continue;
        source::Mat4 to_metres;
        to_metres.m[0] = to_metres.m[5] = to_metres.m[10] = float(u);
        for (source::Mat4& m : skin.inverse_bind)
            m = source::multiply(to_metres, m);
    }
}

// What the files cannot hold: morph targets (Assimp's animated meshes) and their weight
// animations, and the textures the materials name (each file once).
void count_dropped(const aiScene& scene, source::Dropped& dropped)
{
    // Goes over the scene's meshes, not the nodes, so a mesh used by two nodes adds its morph
    // targets once.
    for (unsigned m = 0; m < scene.mNumMeshes; ++m)
        dropped.morph_targets += scene.mMeshes[m]->mNumAnimMeshes;
    for (unsigned a = 0; a < scene.mNumAnimations; ++a)
        dropped.weight_curves += scene.mAnimations[a]->mNumMorphMeshChannels;
    std::set<std::string> textures;
    for (unsigned m = 0; m < scene.mNumMaterials; ++m)
        for (int type = aiTextureType_DIFFUSE; type <= aiTextureType_UNKNOWN; ++type)
            for (unsigned t = 0; t < scene.mMaterials[m]->GetTextureCount(aiTextureType(type)); ++t)
            {
                aiString path;
                if (scene.mMaterials[m]->GetTexture(aiTextureType(type), t, &path) == AI_SUCCESS)
                    textures.insert(path.C_Str());
            }
    dropped.textures = uint32_t(textures.size());
}

} // namespace

// Expects nodes.source to run parallel to out.nodes. A mesh that two nodes refer to is read once
// for each, because its joints are settled against the node that carries it.
void read_meshes(const aiScene& scene, const NodeIndex& nodes, source::Description& out)
{
    std::vector<std::string> missing;
    const size_t count = out.nodes.size();
    for (size_t i = 0; i < count; ++i)
    {
        if (nodes.source[i]->mNumMeshes == 0)
            continue;
        NodeMeshes read = read_node_meshes(scene, nodes, out, int(i));
        missing.insert(missing.end(), read.missing.begin(), read.missing.end());
        if (read.mesh.primitives.empty())
            continue;
        const std::string& name = out.nodes[i].name;
        if (read.skipped_faces)
            out.warnings.push_back(name + ": " + std::to_string(read.skipped_faces) +
                                   " faces that are not triangles left out");
        if (read.any_bones && read.skin.joints.empty())
            out.warnings.push_back(name + ": its skin names no node of the scene; left unskinned");
        if (!read.skin.joints.empty())
        {
            out.nodes[i].skin = int(out.skins.size());
            out.skins.push_back(std::move(read.skin));
        }
        else
            for (source::Primitive& p : read.mesh.primitives)
            {
                // If there are weights here, no bone found a node: read_influences left only empty
                // slots naming joint 0, which would refer to a skin the node does not have.
                p.influences = 0;
                p.joints.clear();
                p.weights.clear();
            }
        out.nodes[i].mesh = int(out.meshes.size());
        out.meshes.push_back(std::move(read.mesh));
    }
    if (!missing.empty())
        out.warnings.push_back("joints that name no node (their weights are ignored): " + name_list(missing));
    // Comes after the loop because it works through the finished list of skins.
    undo_collada_offset_scale(out);
    count_dropped(scene, out.dropped);
}

} // namespace assimp_reader
