// The sample character: the generator reproduces the committed file, the file is a sound
// binary glTF, and Assimp reads from it the figure the generator means to write.
#include "support/tempdir.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>

namespace
{

// Apart from the refusal test, the tests here judge this one file. The byte comparison with the
// generator's output is what extends the other checks to a newly generated file.
const std::string committed_walker = std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb";

// The generator's exit status for a command line ("" runs it without arguments).
int run_generator(const std::string& arguments)
{
    // Only the program's path is quoted here. The arguments reach the shell as they are, so
    // callers put their own quotes round paths. Error output is dropped because refusals are
    // expected.
    const std::string command = std::string("'") + QUORV_MAKE_WALKER + "' " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // A generator ended by a signal gives -1, which can't be mistaken for the 0, 1 or 2 the tests
    // expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads four bytes as a little-endian number, starting with the highest: 02 00 00 00 gives 2. The
// caller makes sure that offset + 3 is still inside the string.
std::uint32_t u32_at(const std::string& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    // Without the cast to unsigned char, a byte from 0x80 up could be negative as a char and would
    // set all the bits above it in the result.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    return value;
}

TEST(Walker, GeneratorReproducesTheCommittedFileByteForByte)
{
    const std::string committed = quorv_test::read_file(committed_walker);
    ASSERT_FALSE(committed.empty()) << committed_walker;
    quorv_test::TempDir dir;
    // Two runs under different names show that neither the run nor the output path leaves a trace
    // in the bytes.
    for (const char* name : {"first.glb", "second.glb"})
    {
        ASSERT_EQ(run_generator("'" + dir.file(name) + "'"), 0);
        const std::string generated = quorv_test::read_file(dir.file(name));
        ASSERT_EQ(generated.size(), committed.size());
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message, which
        // EXPECT_EQ would print.
        EXPECT_TRUE(generated == committed) << name << " differs from " << committed_walker;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("first.glb.tmp")));
}

TEST(Walker, GeneratorRefusesAMissingOrUnwritableOutput)
{
    quorv_test::TempDir dir;
    // Status 1 stands for a wrong number of arguments, here none and then two; status 2 stands for
    // an output that can't be written.
    EXPECT_EQ(run_generator(""), 1);
    EXPECT_EQ(run_generator("'" + dir.file("a.glb") + "' extra"), 1);
    const std::string unwritable = dir.file("no-such-folder/walker.glb");
    EXPECT_EQ(run_generator("'" + unwritable + "'"), 2);
    EXPECT_FALSE(std::filesystem::exists(unwritable));
    // An empty directory also proves that the call refused for its extra argument didn't write
    // a.glb.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Header, chunk framing and padding, and every view and accessor inside its buffer.
TEST(Walker, FileIsAWellFormedBinaryGltf)
{
    const std::string bytes = quorv_test::read_file(committed_walker);
    // The 12-byte file header and two 8-byte chunk headers make 28 bytes, so the fixed offsets up
    // to 16 can be read below.
    ASSERT_GE(bytes.size(), 28u);
    EXPECT_EQ(u32_at(bytes, 0), 0x46546C67u); // "glTF"
    EXPECT_EQ(u32_at(bytes, 4), 2u);
    EXPECT_EQ(u32_at(bytes, 8), bytes.size());

    const std::uint32_t json_length = u32_at(bytes, 12);
    EXPECT_EQ(u32_at(bytes, 16), 0x4E4F534Au); // "JSON"
    EXPECT_EQ(json_length % 4, 0u);
    // The JSON text starts at 20, after the file header and its chunk header. The second chunk
    // header must fit behind it before its length and type are read.
    ASSERT_LE(20u + json_length + 8u, bytes.size());
    const std::size_t bin_header = 20 + json_length;
    const std::uint32_t bin_length = u32_at(bytes, bin_header);
    EXPECT_EQ(u32_at(bytes, bin_header + 4), 0x004E4942u); // "BIN\0"
    EXPECT_EQ(bin_length % 4, 0u);
    EXPECT_EQ(bin_header + 8 + bin_length, bytes.size());

    const std::string json_text = bytes.substr(20, json_length);
    // JSON chunks are padded with spaces to a multiple of 4. A text of 98 bytes in a chunk of 100
    // gives text_end 98 and a padding of 2.
    const std::size_t text_end = json_text.find_last_not_of(' ') + 1;
    EXPECT_EQ(json_text[text_end - 1], '}');
    EXPECT_LT(json_length - text_end, 4u) << "JSON padding is more than 3 spaces";
    const auto gltf = nlohmann::json::parse(json_text);

    ASSERT_EQ(gltf["buffers"].size(), 1u);
    // A buffer without a uri is the one stored in the file's own binary chunk.
    EXPECT_FALSE(gltf["buffers"][0].contains("uri"));
    const std::size_t buffer_length = gltf["buffers"][0]["byteLength"];
    // The chunk may be longer than the buffer only by its padding: a buffer of 1001 bytes sits in
    // a chunk of 1004, and the last 3 bytes must be zero.
    EXPECT_LE(buffer_length, bin_length);
    EXPECT_LT(bin_length - buffer_length, 4u);
    for (std::size_t i = buffer_length; i < bin_length; ++i)
        EXPECT_EQ(bytes[bin_header + 8 + i], '\0');

    for (const auto& view : gltf["bufferViews"])
    {
        const std::size_t offset = view["byteOffset"], length = view["byteLength"];
        EXPECT_EQ(offset % 4, 0u);
        EXPECT_LE(length, buffer_length - offset);
    }
    const std::map<std::string, std::size_t> components = {
        {"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}, {"MAT4", 16}};
    // The tables hold just the kinds this file may use. Any other type makes at() throw, which
    // fails the test.
    const std::map<int, std::size_t> component_bytes = {{5121, 1}, {5123, 2}, {5126, 4}};
    for (const auto& accessor : gltf["accessors"])
    {
        const auto& view = gltf["bufferViews"][accessor["bufferView"].get<std::size_t>()];
        // Each accessor has to fill its view exactly, so views are neither shared nor interleaved.
        // For example, 24 VEC3 elements of 4-byte components need 24 * 3 * 4 = 288 bytes.
        const std::size_t size = std::size_t(accessor["count"]) * components.at(accessor["type"]) *
                                 component_bytes.at(accessor["componentType"]);
        EXPECT_EQ(size, view["byteLength"].get<std::size_t>());
    }
}

// Collects the transforms from the node up to the root. Each parent is multiplied on the left, so
// a node N under P under the root R gives R * P * N, which applies the node's own transform first.
// The node must not be null.
aiMatrix4x4 global_transform(const aiNode* node)
{
    aiMatrix4x4 transform = node->mTransformation;
    for (const aiNode* parent = node->mParent; parent; parent = parent->mParent)
        transform = parent->mTransformation * transform;
    return transform;
}

class WalkerScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Validation is the only step asked for. Joining vertices or changing the winding here
        // would upset the tests that count vertices and check the direction of faces. A failed
        // assertion in SetUp keeps the test body from running, so the tests use scene_ without a
        // null check.
        scene_ = importer_.ReadFile(committed_walker, aiProcess_ValidateDataStructure);
        ASSERT_NE(scene_, nullptr) << importer_.GetErrorString();
    }

    // The importer owns the scene it has read, so scene_ is valid only as long as this member
    // lives.
    Assimp::Importer importer_;
    const aiScene* scene_ = nullptr;
};

const std::set<std::string> bone_names = {"Hips",          "Spine",         "Chest",        "Neck",
                                          "Head",          "LeftUpperArm",  "LeftLowerArm", "RightUpperArm",
                                          "RightLowerArm", "LeftUpperLeg",  "LeftLowerLeg", "LeftFoot",
                                          "RightUpperLeg", "RightLowerLeg", "RightFoot"};

TEST_F(WalkerScene, HoldsTwoSkinnedMeshesOfFifteenBonesWithWeightsSummingToOne)
{
    ASSERT_EQ(scene_->mNumMeshes, 2u);
    std::set<std::string> materials;
    std::set<std::string> weighted_bones;
    std::size_t blended = 0;
    for (unsigned m = 0; m < scene_->mNumMeshes; ++m)
    {
        const aiMesh* mesh = scene_->mMeshes[m];
        SCOPED_TRACE(m);
        materials.insert(scene_->mMaterials[mesh->mMaterialIndex]->GetName().C_Str());
        EXPECT_TRUE(mesh->HasNormals());
        EXPECT_TRUE(mesh->HasTextureCoords(0));

        // Assimp lists weights by bone, not by vertex, so the sum and the number of bones of each
        // vertex are gathered over the whole bone loop before they can be checked.
        std::vector<float> sums(mesh->mNumVertices, 0.0f);
        std::vector<int> influences(mesh->mNumVertices, 0);
        for (unsigned b = 0; b < mesh->mNumBones; ++b)
        {
            const aiBone* bone = mesh->mBones[b];
            EXPECT_EQ(bone_names.count(bone->mName.C_Str()), 1u) << bone->mName.C_Str();
            for (unsigned w = 0; w < bone->mNumWeights; ++w)
            {
                if (bone->mWeights[w].mWeight == 0.0f)
                    continue; // Assimp's placeholder for a bone that weighs no vertex
                // Gathered over both meshes and compared with bone_names at the end, so a bone
                // that moves no vertex in either mesh fails the test.
                weighted_bones.insert(bone->mName.C_Str());
                sums[bone->mWeights[w].mVertexId] += bone->mWeights[w].mWeight;
                ++influences[bone->mWeights[w].mVertexId];
            }

            // The bind pose is the rest pose: the inverse bind matrix undoes the joint's
            // global transform.
            const aiNode* joint = scene_->mRootNode->FindNode(bone->mName);
            ASSERT_NE(joint, nullptr) << bone->mName.C_Str();
            const aiMatrix4x4 product = bone->mOffsetMatrix * global_transform(joint);
            EXPECT_TRUE(product.Equal(aiMatrix4x4(), 1e-5f)) << bone->mName.C_Str();
        }
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
        {
            EXPECT_NEAR(sums[v], 1.0f, 1e-6f) << "vertex " << v;
            EXPECT_GE(influences[v], 1);
            EXPECT_LE(influences[v], 2);
            blended += influences[v] == 2 ? 1 : 0;
        }
    }
    EXPECT_EQ(materials, (std::set<std::string>{"Cloth", "Skin"}));
    EXPECT_EQ(weighted_bones, bone_names);
    // Knees, elbows and the neck: a ring of 4 corners, 3 faces each, per joint.
    EXPECT_EQ(blended, 5u * 12u);

    // Both primitives hang on the one mesh node, and its parent holds the whole skeleton.
    const aiNode* body = scene_->mRootNode->FindNode("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mNumMeshes, 2u);
    ASSERT_NE(body->mParent, nullptr);
    for (const std::string& name : bone_names)
        EXPECT_NE(body->mParent->FindNode(name.c_str()), nullptr) << name;
}

// Flat faces wound counter-clockwise round their normals, and texture seams: box corners
// where the faces meeting there carry different texture coordinates.
TEST_F(WalkerScene, FacesAreFlatBoxFacesWithTextureSeams)
{
    std::size_t seam_positions = 0, shared_positions = 0;
    for (unsigned m = 0; m < scene_->mNumMeshes; ++m)
    {
        const aiMesh* mesh = scene_->mMeshes[m];
        // A box has 6 faces with 4 vertices of their own, 24 in all, and 2 triangles per face, 12
        // in all: half as many triangles as vertices.
        EXPECT_EQ(mesh->mNumVertices % 24, 0u);
        EXPECT_EQ(mesh->mNumFaces, mesh->mNumVertices / 2);
        for (unsigned f = 0; f < mesh->mNumFaces; ++f)
        {
            const aiFace& face = mesh->mFaces[f];
            ASSERT_EQ(face.mNumIndices, 3u);
            const aiVector3D& a = mesh->mVertices[face.mIndices[0]];
            const aiVector3D edge1 = mesh->mVertices[face.mIndices[1]] - a;
            const aiVector3D edge2 = mesh->mVertices[face.mIndices[2]] - a;
            // Between Assimp vectors ^ is the cross product and * the dot product. Edges along +x
            // and +y give +z, so a counter-clockwise face has a product near 1 with its normal,
            // while reversed winding gives about -1. The limit 0.9999 allows less than one degree.
            const aiVector3D facing = (edge1 ^ edge2).Normalize();
            for (unsigned corner = 0; corner < 3; ++corner)
                EXPECT_GT(facing * mesh->mNormals[face.mIndices[corner]], 0.9999f) << "face " << f;
        }

        // Positions are compared exactly, so corners meet only if their coordinates are the same
        // floats. The map is made anew for each mesh, and a place where the two meshes touch
        // doesn't count as a seam.
        std::map<std::array<float, 3>, std::set<std::array<float, 2>>> uvs_at;
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
        {
            const aiVector3D& p = mesh->mVertices[v];
            const aiVector3D& uv = mesh->mTextureCoords[0][v];
            EXPECT_TRUE(uv.x > 0.0f && uv.x < 1.0f && uv.y > 0.0f && uv.y < 1.0f) << "vertex " << v;
            uvs_at[{p.x, p.y, p.z}].insert({uv.x, uv.y});
        }
        // More than one coordinate pair at a position makes it a seam; a single pair counts as
        // shared. Both kinds must occur.
        for (const auto& [position, uvs] : uvs_at)
            (uvs.size() > 1 ? seam_positions : shared_positions) += 1;
    }
    EXPECT_GT(seam_positions, 0u);
    EXPECT_GT(shared_positions, 0u);
}

TEST_F(WalkerScene, HoldsTheWalkAndIdleClips)
{
    struct Expected
    {
        const char* name;
        double seconds;
        unsigned channels;
        unsigned keys;
    };
    const Expected expected[] = {{"Walk", 1.0, 11, 25}, {"Idle", 1.5, 1, 5}};
    // The clips are compared by their place in the file, so this must stop the test before
    // expected is indexed past its end.
    ASSERT_EQ(scene_->mNumAnimations, std::size(expected));
    for (unsigned a = 0; a < scene_->mNumAnimations; ++a)
    {
        const aiAnimation* clip = scene_->mAnimations[a];
        SCOPED_TRACE(expected[a].name);
        EXPECT_STREQ(clip->mName.C_Str(), expected[a].name);
        ASSERT_GT(clip->mTicksPerSecond, 0.0);
        // Durations are in ticks, so they are divided by the tick rate to get seconds; the
        // assertion before rules out a rate of zero.
        EXPECT_NEAR(clip->mDuration / clip->mTicksPerSecond, expected[a].seconds, 1e-4);
        EXPECT_EQ(clip->mNumChannels, expected[a].channels);
        for (unsigned c = 0; c < clip->mNumChannels; ++c)
        {
            const aiNodeAnim* channel = clip->mChannels[c];
            EXPECT_EQ(bone_names.count(channel->mNodeName.C_Str()), 1u);
            EXPECT_EQ(channel->mNumRotationKeys, expected[a].keys) << channel->mNodeName.C_Str();
            for (unsigned k = 0; k < channel->mNumRotationKeys; ++k)
            {
                const aiQuaternion& q = channel->mRotationKeys[k].mValue;
                // A rotation needs a quaternion of length 1, and its squared length is then 1 as
                // well, so no root is taken.
                EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
            }
        }
    }
}

} // namespace
