/*
 * Reads a character with Assimp, converts it to metres once in the constructor, and then answers
 * questions about its bind pose and motion from that converted scene. skinned_vertices records for
 * each vertex its heaviest joint and that joint's offset; rigid_at and skin_scale_at combine these
 * with world_at, which multiplies the results of local_at up the parents. Bones, channels and
 * nodes are tied together by name. error() must be found empty before other calls, since the scene
 * pointer stays null after a failed read. Node pointers handed out belong to the SourceScene and
 * end with it.
 */
#include "sourceskin.h"

#include "support/colladaoffsets.h"

#include <assimp/config.h>
#include <assimp/postprocess.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>

namespace real_assets
{

namespace
{

// Assimp's default when a clip gives no time unit.
constexpr double kDefaultTicksPerSecond = 25.0;

// Needs keys in rising time order. It also returns 0 when the first key is later than `time`, so
// callers must rule that out. Key times 0, 10, 20 and time 10 give 1.
template <class Key> size_t last_at_or_before(const Key* keys, unsigned count, double time)
{
    size_t k = 0;
    while (k + 1 < count && keys[k + 1].mTime <= time)
        ++k;
    return k;
}

// Where `time` falls among the keys (count > 0): the segment from key k to k + 1 at fraction
// f, or f < 0 when key k holds as it is (at or before the first key, at or after the last).
template <class Key> std::pair<size_t, double> locate(const Key* keys, unsigned count, double time)
{
    if (time <= keys[0].mTime)
        return {0, -1.0};
    if (time >= keys[count - 1].mTime)
        return {count - 1, -1.0};
    const size_t k = last_at_or_before(keys, count, time);
    // The two returns above leave `time` strictly inside the keys, so key k + 1 exists and is
    // later than `time`, and the divisor is above zero. Key times 0, 10, 30 and time 15 give k = 1
    // and f = 5 / 20 = 0.25.
    return {k, (time - keys[k].mTime) / (keys[k + 1].mTime - keys[k].mTime)};
}

aiVector3D lerp(const aiVectorKey* keys, unsigned count, double time, const aiVector3D& rest)
{
    // A channel may hold keys for one part of the transform and none for another; the part without
    // keys keeps its rest value.
    if (count == 0)
        return rest;
    const auto [k, f] = locate(keys, count, time);
    if (f < 0)
        return keys[k].mValue;
    const aiVector3D& a = keys[k].mValue;
    const aiVector3D& b = keys[k + 1].mValue;
    return aiVector3D(float(a.x + (b.x - a.x) * f), float(a.y + (b.y - a.y) * f),
                      float(a.z + (b.z - a.z) * f));
}

aiQuaternion slerp(const aiQuatKey* keys, unsigned count, double time, const aiQuaternion& rest)
{
    if (count == 0)
        return rest;
    const auto [k, f] = locate(keys, count, time);
    if (f < 0)
        return keys[k].mValue;
    const aiQuaternion& a = keys[k].mValue;
    aiQuaternion b = keys[k + 1].mValue;
    double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
    double sign = 1.0;
    // A quaternion and its negative are the same rotation, so flipping the sign of b's weight
    // changes the path taken but not the end reached.
    if (dot < 0) // the shorter arc
    {
        dot = -dot;
        sign = -1.0;
    }
    double wa = 1.0 - f;
    double wb = f;
    // Nearly equal rotations keep the linear weights: sin(angle) goes to zero there, and rounding
    // can lift dot above 1, where acos gives NaN.
    if (dot < 0.9999)
    {
        const double angle = std::acos(dot);
        wa = std::sin((1.0 - f) * angle) / std::sin(angle);
        wb = std::sin(f * angle) / std::sin(angle);
    }
    wb *= sign;
    double x = wa * a.x + wb * b.x, y = wa * a.y + wb * b.y, z = wa * a.z + wb * b.z, w = wa * a.w + wb * b.w;
    // The linear weights do not keep unit length, so the result is normalised in either case.
    // aiQuaternion takes w first.
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    return aiQuaternion(float(w / length), float(x / length), float(y / length), float(z / length));
}

// Gathers a and everything above it, then climbs from b to the first node in that set. A node
// counts as its own ancestor: if a lies above b, the answer is a. Null when the two share no
// ancestor.
const aiNode* common_ancestor(const aiNode* a, const aiNode* b)
{
    std::set<const aiNode*> above;
    for (const aiNode* n = a; n; n = n->mParent)
        above.insert(n);
    for (const aiNode* n = b; n; n = n->mParent)
        if (above.count(n))
            return n;
    return nullptr;
}

} // namespace

aiMatrix4x4 rest_world(const aiNode& node)
{
    aiMatrix4x4 world;
    // Each parent is multiplied on the left, so a point goes through the node's own transform
    // first and the root's last.
    for (const aiNode* n = &node; n; n = n->mParent)
        world = n->mTransformation * world;
    return world;
}

namespace
{

bool ends_with(const std::string& text, const char* end)
{
    const size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// The fourth column holds the translation; the rotation and scale part has no unit and must stay
// as it is.
void scale_translation(aiMatrix4x4& m, float factor)
{
    m.a4 *= factor, m.b4 *= factor, m.c4 *= factor;
}

// With every local translation multiplied, each world position grows by the same factor while the
// world axes keep their scale.
void scale_node_translations(aiNode& node, float factor)
{
    scale_translation(node.mTransformation, factor);
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        scale_node_translations(*node.mChildren[i], factor);
}

// Every length of the scene times factor: the whole scene seen through a uniform scale.
void scale_lengths(aiScene& scene, float factor)
{
    scale_node_translations(*scene.mRootNode, factor);
    for (unsigned m = 0; m < scene.mNumMeshes; ++m)
    {
        // Walking the scene's mesh list, not the nodes, scales a mesh once even when several nodes
        // share it. Vertices and offsets need the same factor, so that world * offset * vertex
        // comes out as exactly factor times what it was.
        aiMesh& mesh = *scene.mMeshes[m];
        for (unsigned v = 0; v < mesh.mNumVertices; ++v)
            mesh.mVertices[v] *= factor;
        for (unsigned b = 0; b < mesh.mNumBones; ++b)
            scale_translation(mesh.mBones[b]->mOffsetMatrix, factor);
    }
    for (unsigned a = 0; a < scene.mNumAnimations; ++a)
        for (unsigned c = 0; c < scene.mAnimations[a]->mNumChannels; ++c)
        {
            // Position keys replace the node's own translation in local_at, so they need the
            // factor too; rotation and scale keys carry no length.
            aiNodeAnim& channel = *scene.mAnimations[a]->mChannels[c];
            for (unsigned k = 0; k < channel.mNumPositionKeys; ++k)
                channel.mPositionKeys[k].mValue *= factor;
        }
}

// The scene in metres, as the importer presents every format: Assimp keeps an FBX scene in
// its file's unit (UnitScaleFactor centimetres); a COLLADA scene it converts itself, by a
// scale on its root node, with bone offsets that need its unit taken back (colladaoffsets.h).
void convert_to_metres(aiScene& scene, const std::string& path)
{
    if (ends_with(path, ".dae"))
        for (unsigned m = 0; m < scene.mNumMeshes; ++m)
            for (unsigned b = 0; b < scene.mMeshes[m]->mNumBones; ++b)
            {
                aiBone& bone = *scene.mMeshes[m]->mBones[b];
                bone.mOffsetMatrix = quorv_test::unit_offset(scene, bone, true);
            }
    float metres = 1.0f;
    if (ends_with(path, ".fbx"))
    {
        // A missing or non-positive value leaves the scene's lengths alone. A factor of 2.54 gives
        // 0.0254 metres per unit; 100 gives 1 and nothing is scaled.
        float centimetres = 0.0f;
        if (scene.mMetaData && scene.mMetaData->Get("UnitScaleFactor", centimetres) && centimetres > 0)
            metres = centimetres / 100.0f;
    }
    if (metres != 1.0f)
        scale_lengths(scene, metres);
}

} // namespace

SourceScene::SourceScene(const std::string& path, bool turn_axes) : turn_(turn_axes)
{
    // Properties have to be set before ReadFile, which applies them while importing.
    importer_.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    importer_.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_IGNORE_UP_DIRECTION, true);
    // Sorting by primitive type puts points and lines into meshes of their own, which the triangle
    // tests further down can then skip whole.
    const aiScene* read = importer_.ReadFile(path, aiProcess_Triangulate | aiProcess_SortByPType);
    if (!read || !read->mRootNode)
    {
        error_ = importer_.GetErrorString();
        return;
    }
    // ReadFile gives only a const scene that the importer owns; taking it over allows the
    // conversion to change it in place.
    owned_.reset(importer_.GetOrphanedScene());
    convert_to_metres(*owned_, path);
    scene_ = owned_.get();
}

const aiNode* SourceScene::find(const std::string& name) const
{
    return scene_->mRootNode->FindNode(name.c_str());
}

const aiNode* SourceScene::find_mesh_node(const std::string& name) const
{
    if (const aiNode* node = find(name))
        return node;
    // The last child pushed is visited first, so when several nodes fit, the one returned need not
    // be the first in the file's order.
    std::vector<const aiNode*> stack{scene_->mRootNode};
    while (!stack.empty())
    {
        const aiNode* node = stack.back();
        stack.pop_back();
        for (unsigned m = 0; m < node->mNumMeshes; ++m)
        {
            // Assimp names a glTF mesh's primitives NAME, or NAME-0, NAME-1 ... for several.
            const std::string mesh = scene_->mMeshes[node->mMeshes[m]]->mName.C_Str();
            // The hyphen keeps "Arm" from taking "Armour", while "Arm-0" fits; whatever follows
            // the hyphen is accepted.
            if (mesh == name || mesh.rfind(name + "-", 0) == 0)
                return node;
        }
        for (unsigned c = 0; c < node->mNumChildren; ++c)
            stack.push_back(node->mChildren[c]);
    }
    return nullptr;
}

Point3 SourceScene::host_point(const aiVector3D& p) const
{
    return turn_ ? Point3(p.x, -p.z, p.y) : Point3(p.x, p.y, p.z);
}

std::vector<SourceVertex> SourceScene::skinned_vertices(const aiNode& node, bool mesh_in_world) const
{
    const aiMatrix4x4 mesh_world = mesh_in_world ? aiMatrix4x4() : rest_world(node);
    // The inverse transpose keeps normals perpendicular to the surface under uneven scaling.
    // Inverse and Transpose change the matrix they are called on, hence the copy.
    const aiMatrix3x3 normal_matrix = aiMatrix3x3(aiMatrix4x4(mesh_world).Inverse().Transpose());
    std::map<std::string, size_t> rank; // joints in the order the node's meshes list them
    std::vector<SourceVertex> out;
    for (unsigned m = 0; m < node.mNumMeshes; ++m)
    {
        const aiMesh& mesh = *scene_->mMeshes[node.mMeshes[m]];
        if (mesh.mNumBones == 0 || !(mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
            continue;
        // emplace leaves a name already ranked untouched, so ranks run on across meshes: lists A,
        // B and then B, C give 0, 1, 2.
        for (unsigned b = 0; b < mesh.mNumBones; ++b)
            rank.emplace(mesh.mBones[b]->mName.C_Str(), rank.size());
        std::vector<float> best(mesh.mNumVertices, 0.0f);
        std::vector<const aiBone*> heaviest(mesh.mNumVertices, nullptr);
        for (unsigned b = 0; b < mesh.mNumBones; ++b)
        {
            const aiBone* bone = mesh.mBones[b];
            // A bone without a node of its name cannot be posed, so its weights do not compete;
            // this also means a chosen bone has a joint to find below.
            if (!find(bone->mName.C_Str()))
                continue;
            for (unsigned w = 0; w < bone->mNumWeights; ++w)
            {
                const aiVertexWeight& weight = bone->mWeights[w];
                const aiBone* held = heaviest[weight.mVertexId];
                // A weight above zero that equals the best so far means some bone has already set
                // it, so `held` is not null in the rank comparison. Weights of 0.5 and 0.5 go to
                // the lower rank, and a zero weight never picks a joint.
                if (weight.mWeight > best[weight.mVertexId] ||
                    (weight.mWeight > 0 && weight.mWeight == best[weight.mVertexId] &&
                     rank[bone->mName.C_Str()] < rank[held->mName.C_Str()]))
                {
                    best[weight.mVertexId] = weight.mWeight;
                    heaviest[weight.mVertexId] = bone;
                }
            }
        }
        for (unsigned v = 0; v < mesh.mNumVertices; ++v)
        {
            SourceVertex vertex;
            vertex.mesh = node.mMeshes[m];
            vertex.index = v;
            vertex.stored = mesh.mVertices[v];
            if (heaviest[v])
            {
                vertex.joint = find(heaviest[v]->mName.C_Str());
                vertex.offset = heaviest[v]->mOffsetMatrix;
            }
            vertex.placement = mesh_world;
            vertex.bind = host_point(mesh_world * mesh.mVertices[v]);
            vertex.has_normal = mesh.HasNormals();
            if (vertex.has_normal)
            {
                aiVector3D n = normal_matrix * mesh.mNormals[v];
                vertex.normal = Normalize(host_point(n.Normalize()));
            }
            vertex.has_uv = mesh.HasTextureCoords(0);
            if (vertex.has_uv)
            {
                vertex.u = mesh.mTextureCoords[0][v].x;
                vertex.v = mesh.mTextureCoords[0][v].y;
            }
            out.push_back(vertex);
        }
    }
    return out;
}

size_t SourceScene::skinned_triangles(const aiNode& node) const
{
    size_t count = 0;
    for (unsigned m = 0; m < node.mNumMeshes; ++m)
    {
        const aiMesh& mesh = *scene_->mMeshes[node.mMeshes[m]];
        if (mesh.mNumBones == 0)
            continue;
        // Each comparison adds 0 or 1, so faces with another number of corners are left out.
        for (unsigned f = 0; f < mesh.mNumFaces; ++f)
            count += mesh.mFaces[f].mNumIndices == 3;
    }
    return count;
}

std::vector<const aiNode*> SourceScene::skeleton(const aiNode& node) const
{
    std::vector<const aiNode*> joints;
    for (unsigned m = 0; m < node.mNumMeshes; ++m)
    {
        const aiMesh& mesh = *scene_->mMeshes[node.mMeshes[m]];
        if (!(mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
            continue;
        for (unsigned b = 0; b < mesh.mNumBones; ++b)
            if (const aiNode* joint = find(mesh.mBones[b]->mName.C_Str()))
                if (std::find(joints.begin(), joints.end(), joint) == joints.end())
                    joints.push_back(joint);
    }
    if (joints.empty())
        return joints;
    // Folding common_ancestor over the joints gives the nearest node above them all, which may
    // itself be a joint.
    const aiNode* root = joints.front();
    for (const aiNode* joint : joints)
        root = common_ancestor(root, joint);
    std::vector<const aiNode*> members = joints;
    // Climbs from each joint up to and including the root. If Pelvis holds Foot and Spine, and
    // Spine holds Hand, joints Hand and Foot give Hand, Foot, Spine, Pelvis: joints first, then
    // the nodes added on the way.
    for (const aiNode* joint : joints)
        for (const aiNode* n = joint; n && n != root;)
        {
            n = n->mParent;
            if (n && std::find(members.begin(), members.end(), n) == members.end())
                members.push_back(n);
        }
    return members;
}

aiMatrix4x4 SourceScene::local_at(const aiNode& node, unsigned clip, TimeValue t) const
{
    // A clip index past the last is allowed and gives the rest pose.
    if (clip >= scene_->mNumAnimations)
        return node.mTransformation;
    const aiAnimation& animation = *scene_->mAnimations[clip];
    const double tps = animation.mTicksPerSecond > 0 ? animation.mTicksPerSecond : kDefaultTicksPerSecond;
    // Host ticks to seconds to the clip's own ticks, in double so that no fraction is cut off:
    // 2400 host ticks are 0.5 s, or 12.5 at 25 ticks a second.
    const double time = double(t) / TIME_TICKSPERSEC * tps;
    for (unsigned c = 0; c < animation.mNumChannels; ++c)
    {
        const aiNodeAnim& channel = *animation.mChannels[c];
        if (channel.mNodeName != node.mName)
            continue;
        aiVector3D scale, position;
        aiQuaternion rotation;
        // The rest transform is split up to stand in for whichever kinds of key the channel lacks.
        node.mTransformation.Decompose(scale, rotation, position);
        return aiMatrix4x4(lerp(channel.mScalingKeys, channel.mNumScalingKeys, time, scale),
                           slerp(channel.mRotationKeys, channel.mNumRotationKeys, time, rotation),
                           lerp(channel.mPositionKeys, channel.mNumPositionKeys, time, position));
    }
    return node.mTransformation;
}

aiMatrix4x4 SourceScene::world_at(const aiNode& node, unsigned clip, TimeValue t) const
{
    aiMatrix4x4 world;
    for (const aiNode* n = &node; n; n = n->mParent)
        world = local_at(*n, clip, t) * world;
    return world;
}

Point3 SourceScene::rigid_at(const SourceVertex& vertex, unsigned clip, TimeValue t) const
{
    if (!vertex.joint)
        return vertex.bind;
    // Read from the right: the offset expects the vertex as stored in mesh space, not `bind`, and
    // the turn to host axes comes last.
    return host_point(world_at(*vertex.joint, clip, t) * vertex.offset * vertex.stored);
}

float SourceScene::skin_scale_at(const SourceVertex& vertex, unsigned clip, TimeValue t) const
{
    if (!vertex.joint)
        return 1.0f;
    // The inverse placement takes a bind position in world space back to mesh space, so only the
    // change since bind is measured. Doubling every length gives a determinant of 8 and a scale of
    // 2; a mirrored motion gives a negative scale, as cbrt accepts negative input.
    return std::cbrt(
        (world_at(*vertex.joint, clip, t) * vertex.offset * aiMatrix4x4(vertex.placement).Inverse())
            .Determinant());
}

} // namespace real_assets
