// Hand-made glTF documents through the reader: every way the format stores the same data
// gives the same description.
#include "host/import/description/sceneerror.h"
#include "host/import/gltf/gltfreader.h"
#include "support/gltfbuilder.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <cmath>

using gltf_test::bytes_of;
using gltf_test::DocBuilder;

namespace
{

// Writes the bytes under the given name and reads them back through the file reader, so the
// extension of the name matters: it has to be .gltf or .glb. Calling it again with the same name
// replaces the file, which the tests with a loop over cases rely on.
source::Description read_text(const quorv_test::TempDir& dir, const std::string& name,
                              const std::string& bytes)
{
    quorv_test::write_file(dir.file(name), bytes);
    return read_gltf(dir.file(name));
}

// Gives the first primitive of the first mesh, as a reference into the description. When the
// description is a temporary, the result has to be copied or used within the same expression, as
// the callers do. at() throws if the reader gave no mesh or no primitive, so the test fails
// instead of reading past an empty vector.
const source::Primitive& only_primitive(const source::Description& description)
{
    return description.meshes.at(0).primitives.at(0);
}

// Lays the vectors out as x, y, z, x, y, z, so that a whole attribute can be compared with one
// list of numbers.
std::vector<float> flat(const std::vector<source::Vec3>& values)
{
    std::vector<float> out;
    for (const source::Vec3& v : values)
        out.insert(out.end(), {v.x, v.y, v.z});
    return out;
}

// Values as the bytes of one component type.
std::string pack(int type, const std::vector<double>& values)
{
    std::string out;
    for (double value : values)
    {
        // Appends the value as it lies in memory. glTF stores numbers with the low byte first, so
        // this gives correct files on little-endian machines.
        const auto append = [&](auto typed)
        { out += std::string(reinterpret_cast<const char*>(&typed), sizeof(typed)); };
        // The cases are glTF's component type numbers. The values have to fit the chosen type,
        // since converting a double that is out of range has no defined result.
        switch (type)
        {
        case 5120:
            append(int8_t(value));
            break;
        case 5121:
            append(uint8_t(value));
            break;
        case 5122:
            append(int16_t(value));
            break;
        case 5123:
            append(uint16_t(value));
            break;
        case 5125:
            append(uint32_t(value));
            break;
        // Stands for 5126, a float. Any other number that is not listed would be packed as a float
        // too.
        default:
            append(float(value));
            break;
        }
    }
    return out;
}

TEST(GltfReader, ReadsEveryComponentTypeAndNormalizedIntegers)
{
    // Nine stored numbers make three VEC3 positions. The expected list holds what they should be
    // as floats.
    struct Case
    {
        int type;
        bool normalized;
        std::vector<double> stored;
        std::vector<float> expected;
    };
    // A normalized integer is divided by the largest value of its type: 51 of an unsigned byte is
    // 51 / 255 = 0.2. Signed types have one more value below zero, so -128 / 127 would be about
    // -1.008 and has to be clamped to -1, the same as -127. Without the flag the number is taken
    // as it is, so -5 stays -5.
    const Case cases[] = {
        {5120, true, {127, -128, -127, 0, 0, 0, 0, 0, 0}, {1, -1, -1, 0, 0, 0, 0, 0, 0}},
        {5120, false, {-5, 3, 0, 0, 0, 0, 0, 0, 0}, {-5, 3, 0, 0, 0, 0, 0, 0, 0}},
        {5121, true, {255, 0, 51, 0, 0, 0, 0, 0, 0}, {1, 0, 0.2f, 0, 0, 0, 0, 0, 0}},
        {5121, false, {7, 200, 0, 0, 0, 0, 0, 0, 0}, {7, 200, 0, 0, 0, 0, 0, 0, 0}},
        {5122, true, {32767, -32768, 0, 0, 0, 0, 0, 0, 0}, {1, -1, 0, 0, 0, 0, 0, 0, 0}},
        {5122, false, {-300, 300, 0, 0, 0, 0, 0, 0, 0}, {-300, 300, 0, 0, 0, 0, 0, 0, 0}},
        {5123, true, {65535, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {5123, false, {1000, 0, 0, 0, 0, 0, 0, 0, 0}, {1000, 0, 0, 0, 0, 0, 0, 0, 0}},
        {5125, false, {70000, 0, 0, 0, 0, 0, 0, 0, 0}, {70000, 0, 0, 0, 0, 0, 0, 0, 0}},
        {5126, false, {0.5, -2, 1e30, 0, 0, 0, 0, 0, 0}, {0.5f, -2, 1e30f, 0, 0, 0, 0, 0, 0}},
    };
    quorv_test::TempDir dir;
    for (const Case& c : cases)
    {
        DocBuilder doc = DocBuilder::triangle();
        // The view is given no stride, so the elements lie packed: the byte types take 3 bytes for
        // each position, and the reader has to step by that and not by a rounded-up size.
        const int positions = doc.accessor(doc.view(pack(c.type, c.stored)), c.type, 3, "VEC3",
                                           c.normalized ? ",\"normalized\":true" : "");
        doc.meshes = "[{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(positions) + "}}]}]";
        const source::Description description = read_text(dir, "types.gltf", doc.gltf());
        const std::vector<float> got = flat(only_primitive(description).positions);
        // The tolerance has a part that grows with the value and a fixed part. The first is needed
        // for 1e30, where neighbouring floats are far more than 1e-6 apart, and the second for
        // zeros, where the first part vanishes.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], std::abs(c.expected[i]) * 1e-6f + 1e-6f)
                << "componentType " << c.type << (c.normalized ? " normalized" : "") << " value " << i;
        // Without indices the vertices are the triangles.
        EXPECT_EQ(only_primitive(description).indices, (std::vector<uint32_t>{0, 1, 2}));
    }
}

TEST(GltfReader, ReadsInterleavedAttributesThroughByteStride)
{
    // Position and normal of each vertex side by side, with 4 bytes of padding: stride 28.
    std::vector<float> interleaved;
    // Seven floats for each vertex: three of position, three of normal and -99 as padding. The
    // positions differ from vertex to vertex, so a reader that ignored the stride would bring
    // normals or the -99 into them.
    for (int v = 0; v < 3; ++v)
        interleaved.insert(interleaved.end(), {float(v), 10.0f + v, 20.0f + v, 0, 0, 1, -99});
    DocBuilder doc = DocBuilder::triangle();
    const int view = doc.view(bytes_of(interleaved), 28);
    const int positions = doc.accessor(view, 5126, 3, "VEC3");
    // The normal begins after three floats, 12 bytes into each vertex. Both accessors share the
    // view and its stride, and differ in this offset.
    const int normals = doc.accessor(view, 5126, 3, "VEC3", ",\"byteOffset\":12");
    doc.meshes = "[{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(positions) +
                 ",\"NORMAL\":" + std::to_string(normals) + "}}]}]";
    quorv_test::TempDir dir;
    const source::Primitive primitive = only_primitive(read_text(dir, "stride.gltf", doc.gltf()));
    EXPECT_EQ(flat(primitive.positions), (std::vector<float>{0, 10, 20, 1, 11, 21, 2, 12, 22}));
    EXPECT_EQ(flat(primitive.normals), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
}

TEST(GltfReader, AppliesSparseValuesOverAViewAndOverZeros)
{
    DocBuilder doc = DocBuilder::triangle();
    // One replacement: element 2 becomes (5, 6, 7). Indices and values sit in two views of their
    // own.
    const int indices = doc.view(bytes_of<uint8_t>({2}));
    const int values = doc.view(bytes_of<float>({5, 6, 7}));
    // The text starts with a comma because it is appended behind the other fields of an accessor.
    // Both accessors below use it unchanged, so they differ just in what lies beneath the
    // replacement.
    const std::string sparse =
        ",\"sparse\":{\"count\":1,\"indices\":{\"bufferView\":" + std::to_string(indices) +
        ",\"componentType\":5121},\"values\":{\"bufferView\":" + std::to_string(values) + "}}";
    // Here the replacement covers stored data: the third element is (3, 3, 3) in the view and has
    // to read as (5, 6, 7), while the first two stay.
    const int dense =
        doc.accessor(doc.view(bytes_of<float>({1, 1, 1, 2, 2, 2, 3, 3, 3})), 5126, 3, "VEC3", sparse);
    // Without a buffer view the elements start as zeros, so the result is two zero vectors and
    // then (5, 6, 7).
    const int zeros =
        doc.accessor_json("{\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"" + sparse + "}");
    doc.meshes = "[{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(dense) +
                 ",\"NORMAL\":" + std::to_string(zeros) + "}}]}]";
    quorv_test::TempDir dir;
    const source::Primitive primitive = only_primitive(read_text(dir, "sparse.gltf", doc.gltf()));
    EXPECT_EQ(flat(primitive.positions), (std::vector<float>{1, 1, 1, 2, 2, 2, 5, 6, 7}));
    EXPECT_EQ(flat(primitive.normals), (std::vector<float>{0, 0, 0, 0, 0, 0, 5, 6, 7}));
}

TEST(GltfReader, TurnsStripsAndFansIntoTrianglesOfOneWinding)
{
    // The glTF primitive mode, the indices as stored, and the triangle list that has to come out.
    struct Case
    {
        int mode;
        std::vector<uint16_t> indices;
        std::vector<uint32_t> triangles;
    };
    // In a strip (mode 5) each index after the second closes a triangle, and every other one is
    // turned round to keep the winding: 1, 2, 3 comes out as 2, 1, 3. In the second case the
    // windows after 0, 1, 2 are 1 2 2, 2 2 3, 2 3 3 and 3 3 4, each with a repeat, so one triangle
    // is left. A fan (mode 6) puts its shared vertex 0 last. Mode 4 is a plain list and passes
    // unchanged, without sorting.
    const Case cases[] = {
        {5, {0, 1, 2, 3, 4}, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {5, {0, 1, 2, 2, 3, 3, 4}, {0, 1, 2}}, // repeated indices (a restart) make no triangles
        {6, {0, 1, 2, 3, 4}, {1, 2, 0, 2, 3, 0, 3, 4, 0}},
        {4, {4, 3, 2}, {4, 3, 2}},
    };
    quorv_test::TempDir dir;
    for (const Case& c : cases)
    {
        DocBuilder doc;
        // Five positions, so that the highest index in the cases, 4, is valid.
        const int positions = doc.floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0}, "VEC3");
        const int indices =
            doc.accessor(doc.view(bytes_of(c.indices)), 5123, int(c.indices.size()), "SCALAR");
        doc.meshes = "[{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(positions) +
                     "},\"indices\":" + std::to_string(indices) + ",\"mode\":" + std::to_string(c.mode) +
                     "}]}]";
        doc.nodes = "[{\"mesh\":0}]";
        // The description is a temporary that lives until the end of this statement, long enough
        // for the comparison.
        EXPECT_EQ(only_primitive(read_text(dir, "modes.gltf", doc.gltf())).indices, c.triangles)
            << "mode " << c.mode;
    }
}

TEST(GltfReader, ReadsTheSameSceneFromAGlbADataUriAndAPercentEncodedFileName)
{
    quorv_test::TempDir dir;
    const DocBuilder doc = DocBuilder::triangle();
    // The name on disk has a space, and the document writes it as "my%20data.bin". The reader has
    // to decode the URI before it opens the file; looking for the undecoded name would find
    // nothing.
    quorv_test::write_file(dir.file("my data.bin"), doc.bin());
    // The same document in three containers: the bytes in the binary chunk of a .glb, inside the
    // JSON as a data URI, and in a file beside it.
    const source::Description from_glb = read_text(dir, "scene.glb", doc.glb());
    const source::Description from_uri = read_text(dir, "embedded.gltf", doc.gltf());
    const source::Description from_file = read_text(dir, "external.gltf", doc.gltf("my%20data.bin"));
    for (const source::Description* description : {&from_glb, &from_uri, &from_file})
    {
        EXPECT_EQ(flat(only_primitive(*description).positions),
                  (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
        EXPECT_EQ(only_primitive(*description).indices, (std::vector<uint32_t>{0, 1, 2}));
    }
}

// The compressed bytes are in buffer 0; the views name buffer 1, a fallback with no data that
// a reader must not touch.
TEST(GltfReader, DecodesMeshoptCompressedViewsWithoutReadingTheFallback)
{
    // Four vertices and two triangles that share the edge between 1 and 2.
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const std::vector<uint32_t> triangles = {0, 1, 2, 2, 1, 3};
    // The encoder needs room for the worst case in advance and returns how many bytes it used. The
    // string is first made that large and then cut to the real size, which is also the byteLength
    // that the view will give.
    std::string vertex_bytes(meshopt_encodeVertexBufferBound(4, 12), '\0');
    vertex_bytes.resize(meshopt_encodeVertexBuffer(reinterpret_cast<unsigned char*>(&vertex_bytes[0]),
                                                   vertex_bytes.size(), positions.data(), 4, 12));
    // The same steps for the six indices. The bound for indices takes the number of vertices as
    // its second value, not the size of an element.
    std::string index_bytes(meshopt_encodeIndexBufferBound(6, 4), '\0');
    index_bytes.resize(meshopt_encodeIndexBuffer(reinterpret_cast<unsigned char*>(&index_bytes[0]),
                                                 index_bytes.size(), triangles.data(), 6));

    DocBuilder doc;
    // Adds two views on each call: a plain one that carries the compressed bytes, and the one that
    // describes them. Accessors have to use the number it returns, which is that of the second.
    const auto compressed_view = [&](const std::string& bytes, int count, int stride, const char* mode)
    {
        const int carrier = doc.view(bytes); // only to place the bytes in buffer 0
        (void)carrier;
        // The bytes just added are the last in the buffer, padded to a multiple of four. Going
        // back from the end by the padded size gives their start: 13 bytes take up 16, so they
        // begin 16 before the end.
        const size_t offset = doc.bin().size() - ((bytes.size() + 3) & ~size_t(3));
        // The outer byteLength is the size after decoding (4 * 12 = 48 or 6 * 4 = 24), the one
        // inside the extension is the compressed size. The view itself gets a byteStride for
        // vertex attributes but not for indices, while the extension states the element size in
        // both cases.
        return doc.view_json(
            "{\"buffer\":1,\"byteLength\":" + std::to_string(count * stride) +
            (std::string(mode) == "ATTRIBUTES" ? ",\"byteStride\":" + std::to_string(stride) : "") +
            ",\"extensions\":{\"EXT_meshopt_compression\":{\"buffer\":0,\"byteOffset\":" +
            std::to_string(offset) + ",\"byteLength\":" + std::to_string(bytes.size()) + ",\"byteStride\":" +
            std::to_string(stride) + ",\"count\":" + std::to_string(count) + ",\"mode\":\"" + mode + "\"}}}");
    };
    const int position_view = compressed_view(vertex_bytes, 4, 12, "ATTRIBUTES");
    const int index_view = compressed_view(index_bytes, 6, 4, "TRIANGLES");
    const int position_accessor = doc.accessor(position_view, 5126, 4, "VEC3");
    const int index_accessor = doc.accessor(index_view, 5125, 6, "SCALAR");
    // This becomes buffer 1, the one the views name. Its 72 bytes are the 48 of the positions and
    // the 24 of the indices. It has no uri, so a reader that tried to load it would fail.
    doc.extra_buffers = {
        "{\"byteLength\":72,\"extensions\":{\"EXT_meshopt_compression\":{\"fallback\":true}}}"};
    doc.meshes = "[{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(position_accessor) +
                 "},\"indices\":" + std::to_string(index_accessor) + "}]}]";
    doc.nodes = "[{\"mesh\":0}]";
    // Listing the extension as required makes the test cover that the reader accepts it there as
    // well.
    doc.extra = ",\"extensionsRequired\":[\"EXT_meshopt_compression\"]";

    quorv_test::TempDir dir;
    for (const std::string& name : {std::string("meshopt.gltf"), std::string("meshopt.glb")})
    {
        // The last letter of the name picks the container. In the .glb the compressed bytes come
        // from the binary chunk.
        const source::Description description =
            read_text(dir, name, name.back() == 'b' ? doc.glb() : doc.gltf());
        EXPECT_EQ(flat(only_primitive(description).positions), positions) << name;
        EXPECT_EQ(only_primitive(description).indices, triangles) << name;
    }
}

// File order: the mesh node, a child joint, then its parent. Emitted parents first, with the
// skin, the clip and the joint indices following the nodes to their new places.
TEST(GltfReader, EmitsNodesParentsFirstAndKeepsSkinsAndClipsOnTheirNodes)
{
    DocBuilder doc = DocBuilder::triangle();
    // Four joints for each vertex: vertex 0 uses joints 0 and 1, vertex 1 uses joint 1, vertex 2
    // uses joint 0.
    const int joints0 =
        doc.accessor(doc.view(bytes_of<uint8_t>({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})), 5121, 3, "VEC4");
    const int weights0 = doc.floats({0.5, 0.5, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
    // The second set of four gives vertex 0 joint 1 once more. It is stored as 16-bit numbers and
    // its weights as normalized bytes, so the two sets have to be brought to common types before
    // they can be joined.
    const int joints1 =
        doc.accessor(doc.view(bytes_of<uint16_t>({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})), 5123, 3, "VEC4");
    const int weights1 = doc.accessor(doc.view(bytes_of<uint8_t>({255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})),
                                      5121, 3, "VEC4", ",\"normalized\":true");
    std::vector<float> inverse_binds(32, 0);
    // Every fifth element of a 4x4 matrix is on its diagonal, so this makes both matrices
    // identities, the second one starting at element 16.
    for (int i = 0; i < 4; ++i)
        inverse_binds[i * 5] = inverse_binds[16 + i * 5] = 1;
    // Matrices are stored column by column, which puts the translation at 12, 13 and 14; 13 is y.
    inverse_binds[16 + 13] = -2; // the child joint's inverse bind moves y by -2
    const int matrices = doc.floats(inverse_binds, "MAT4");
    const int times = doc.floats({0, 1}, "SCALAR");
    const int moves = doc.floats({0, 2, 0, 0, 3, 0}, "VEC3");
    doc.meshes = "[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"JOINTS_0\":" + std::to_string(joints0) +
                 ",\"WEIGHTS_0\":" + std::to_string(weights0) + ",\"JOINTS_1\":" + std::to_string(joints1) +
                 ",\"WEIGHTS_1\":" + std::to_string(weights1) + "},\"indices\":1}]}]";
    // By position in the file Body is 0, Arm is 1 and Root is 2. Arm comes before its parent Root,
    // so the reader has to reorder.
    doc.nodes = "[{\"name\":\"Body\",\"mesh\":0,\"skin\":0},{\"name\":\"Arm\",\"translation\":[0,2,0]},"
                "{\"name\":\"Root\",\"children\":[1]}]";
    doc.scenes = "[{\"nodes\":[0,2]}]";
    // The skin names nodes by file number: its joint 0 is Root and its joint 1 is Arm. The
    // matrices follow the same order, so the second belongs to Arm.
    doc.skins =
        "[{\"joints\":[2,1],\"skeleton\":2,\"inverseBindMatrices\":" + std::to_string(matrices) + "}]";
    doc.animations = "[{\"name\":\"Wave\",\"samplers\":[{\"input\":" + std::to_string(times) +
                     ",\"output\":" + std::to_string(moves) +
                     "}],\"channels\":[{\"sampler\":0,\"target\":{\"node\":1,\"path\":\"translation\"}}]}]";

    quorv_test::TempDir dir;
    const source::Description description = read_text(dir, "skinned.gltf", doc.gltf());
    ASSERT_EQ(description.nodes.size(), 3u);
    EXPECT_EQ(description.nodes[0].name, "Body");
    EXPECT_EQ(description.nodes[1].name, "Root");
    EXPECT_EQ(description.nodes[2].name, "Arm");
    // The parent is given as a place in the new order, where Root is 1.
    EXPECT_EQ(description.nodes[2].parent, 1);
    EXPECT_EQ(description.nodes[2].matrix.m[13], 2);
    EXPECT_EQ(description.nodes[0].skin, 0);
    ASSERT_EQ(description.skins.size(), 1u);
    // The file's [2, 1] becomes [1, 2] since Root moved from 2 to 1 and Arm from 1 to 2. The order
    // within the list stays Root, Arm. This is why the joint numbers of the vertices and the
    // matrices, which count places in this list, need no change.
    EXPECT_EQ(description.skins[0].joints, (std::vector<int>{1, 2}));
    EXPECT_EQ(description.skins[0].skeleton, 1);
    EXPECT_EQ(description.skins[0].inverse_bind[1].m[13], -2);
    ASSERT_EQ(description.clips.size(), 1u);
    EXPECT_EQ(description.clips[0].name, "Wave");
    EXPECT_EQ(description.clips[0].end, 1);
    ASSERT_EQ(description.clips[0].curves.size(), 1u);
    // The channel targets node 1 in the file, which is Arm, now node 2. Keeping the old number
    // would move Root instead.
    EXPECT_EQ(description.clips[0].curves[0].node, 2);

    const source::Primitive& primitive = only_primitive(description);
    // Two sets of four for each vertex. The checks below read the first eight entries, so the test
    // stops here if the count is different.
    ASSERT_EQ(primitive.influences, 8u);
    EXPECT_EQ(std::vector<uint16_t>(primitive.joints.begin(), primitive.joints.begin() + 8),
              (std::vector<uint16_t>{0, 1, 0, 0, 1, 0, 0, 0}));
    // All eight numbers of a vertex lie together, set 0 first. The weights of vertex 0 add up to 2
    // (0.5 + 0.5 + 1) and are expected as stored: the reader does not rescale them.
    EXPECT_EQ(std::vector<float>(primitive.weights.begin(), primitive.weights.begin() + 8),
              (std::vector<float>{0.5, 0.5, 0, 0, 1, 0, 0, 0}));
}

TEST(GltfReader, ReadsStepLinearAndCubicSamplersAndNormalizedRotations)
{
    DocBuilder doc = DocBuilder::triangle();
    const int times = doc.floats({0, 0.5, 2}, "SCALAR");
    const int steps = doc.floats({1, 0, 0, 2, 0, 0, 3, 0, 0}, "VEC3");
    // Dividing by 32767 gives the quaternions (0, 0, 0, 1), (0, 1, 0, 0) and (0, 0, -1, 0). The
    // results are exact, so the test can compare them without a tolerance.
    const int rotations =
        doc.accessor(doc.view(bytes_of<int16_t>({0, 0, 0, 32767, 0, 32767, 0, 0, 0, 0, -32767, 0})), 5122, 3,
                     "VEC4", ",\"normalized\":true");
    std::vector<float> cubic;
    for (int key = 0; key < 3; ++key)
        cubic.insert(cubic.end(), {0, 0, 0, 1.0f + key, 1, 1, 0, 0, 0}); // in-tangent, value, out-tangent
    // A cubic sampler has three VEC3 for each key, so this accessor has 9 elements for 3 times. A
    // reader that expects equal counts for every kind of sampler would refuse it.
    const int splines = doc.floats(cubic, "VEC3");
    doc.nodes = "[{\"mesh\":0}]";
    // The start of a sampler, left open so that each one can add its own output. All three share
    // one accessor of times.
    const std::string input = "{\"input\":" + std::to_string(times);
    // The second sampler gives no interpolation, which in glTF means linear.
    doc.animations = "[{\"samplers\":[" + input + ",\"output\":" + std::to_string(steps) +
                     ",\"interpolation\":\"STEP\"}," + input + ",\"output\":" + std::to_string(rotations) +
                     "}," + input + ",\"output\":" + std::to_string(splines) +
                     ",\"interpolation\":\"CUBICSPLINE\"}],\"channels\":["
                     "{\"sampler\":0,\"target\":{\"node\":0,\"path\":\"translation\"}},"
                     "{\"sampler\":1,\"target\":{\"node\":0,\"path\":\"rotation\"}},"
                     "{\"sampler\":2,\"target\":{\"node\":0,\"path\":\"scale\"}}]}]";
    quorv_test::TempDir dir;
    const source::Description description = read_text(dir, "curves.gltf", doc.gltf());
    ASSERT_EQ(description.clips.size(), 1u);
    const std::vector<source::Curve>& curves = description.clips[0].curves;
    ASSERT_EQ(curves.size(), 3u);
    // The clip ends with its last key, at 2 s.
    EXPECT_EQ(description.clips[0].end, 2);
    EXPECT_EQ(curves[0].interpolation, source::Interpolation::step);
    EXPECT_EQ(curves[0].values, (std::vector<float>{1, 0, 0, 2, 0, 0, 3, 0, 0}));
    EXPECT_EQ(curves[1].interpolation, source::Interpolation::linear);
    EXPECT_EQ(curves[1].path, source::Path::rotation);
    EXPECT_EQ(curves[1].values, (std::vector<float>{0, 0, 0, 1, 0, 1, 0, 0, 0, 0, -1, 0}));
    EXPECT_EQ(curves[2].interpolation, source::Interpolation::cubic);
    EXPECT_EQ(curves[2].times, (std::vector<float>{0, 0.5, 2}));
    // The tangents stay beside the values in the order of the file, so the whole list comes
    // through unchanged.
    EXPECT_EQ(curves[2].values, cubic);
}

TEST(GltfReader, MovesTheBaseColourUvsByTheirTextureTransformAndFlipsV)
{
    DocBuilder doc = DocBuilder::triangle();
    // Set 0 is filled with nines and the texture names it, but the transform names set 1, which
    // takes precedence. If the reader used the wrong set, the nines would show in the result.
    const int set0 = doc.floats({9, 9, 9, 9, 9, 9}, "VEC2");
    const int set1 = doc.floats({0, 0, 1, 0, 0, 1}, "VEC2");
    doc.meshes = "[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":" + std::to_string(set0) +
                 ",\"TEXCOORD_1\":" + std::to_string(set1) + "},\"indices\":1,\"material\":0}]}]";
    // A quarter turn, then scaled by 2 and moved by (0.5, 0.25).
    doc.materials = "[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0,\"texCoord\":0,"
                    "\"extensions\":{\"KHR_texture_transform\":{\"texCoord\":1,\"offset\":[0.5,0.25],"
                    "\"rotation\":1.5707963,\"scale\":[2,2]}}}}}]";
    quorv_test::TempDir dir;
    const source::Primitive primitive = only_primitive(read_text(dir, "uvs.gltf", doc.gltf()));
    // The reader delivers one set of coordinates with the transform already worked in, so users of
    // the description do not have to apply it.
    ASSERT_EQ(primitive.uvs.size(), 3u);
    // u' = 2v + 0.5, v' = -2u + 0.25; stored v = 1 - v'.
    const float expected[3][2] = {{0.5f, 0.75f}, {0.5f, 2.75f}, {2.5f, 0.75f}};
    // For the second vertex (1, 0): u' = 0.5, v' = -2 + 0.25 = -1.75, and the stored v is 1 + 1.75
    // = 2.75. A tolerance is needed because the rotation in the file is a rounded quarter turn.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(primitive.uvs[i].x, expected[i][0], 1e-5) << i;
        EXPECT_NEAR(primitive.uvs[i].y, expected[i][1], 1e-5) << i;
    }
    EXPECT_EQ(primitive.material, 0);
}

TEST(GltfReader, DecomposesMatrixNodesAndNotesWhatItLeavesOut)
{
    DocBuilder doc = DocBuilder::triangle();
    // A quarter turn about z, scaled by 2, moved by (1, 2, 3).
    doc.nodes = "[{\"mesh\":0,\"matrix\":[0,2,0,0, -2,0,0,0, 0,0,2,0, 1,2,3,1],\"camera\":0}]";
    // The morph target reuses the positions. Its content does not matter, since the test is about
    // the note that it was left out.
    doc.meshes =
        "[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"indices\":1,\"targets\":[{\"POSITION\":0}]}]}]";
    doc.extra = ",\"cameras\":[{\"type\":\"perspective\",\"perspective\":{\"yfov\":1,\"znear\":0.1}}]";
    quorv_test::TempDir dir;
    const source::Description description = read_text(dir, "matrix.gltf", doc.gltf());
    // The columns of the matrix have length 2, which is the scale. What remains after dividing by
    // it is a turn of 90 degrees about z, as a quaternion (0, 0, sin 45, cos 45), where both
    // numbers are the square root of 0.5.
    const source::Node& node = description.nodes.at(0);
    EXPECT_NEAR(node.scale.x, 2, 1e-6);
    EXPECT_NEAR(node.scale.z, 2, 1e-6);
    EXPECT_NEAR(node.rotation.z, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(node.rotation.w, std::sqrt(0.5), 1e-6);
    EXPECT_EQ(node.translation.z, 3);
    // The matrix is kept beside the decomposed parts. Element 4 starts its second column, so -2
    // there also shows that rows and columns were not swapped.
    EXPECT_EQ(node.matrix.m[4], -2);
    const std::vector<std::string> notes = {"cameras ignored", "morph targets ignored"};
    // Looks for each note anywhere in the list, so their order and any further notes do not affect
    // the test.
    for (const std::string& note : notes)
        EXPECT_NE(std::find(description.notes.begin(), description.notes.end(), note),
                  description.notes.end())
            << note;
    EXPECT_EQ(description.format, source::Format::gltf);
    EXPECT_EQ(description.bind_shape, source::BindShape::as_stored);
}

} // namespace

namespace
{

// The project's own sample character, which every export test starts from.
TEST(GltfReader, ReadsTheWalker)
{
    // Reads the character from the source tree through a path set at build time. The numbers below
    // describe that file and have to be updated when it is exported anew.
    const source::Description walker = read_gltf(std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb");
    EXPECT_EQ(walker.nodes.size(), 17u);
    ASSERT_EQ(walker.skins.size(), 1u);
    EXPECT_EQ(walker.skins[0].joints.size(), 15u);
    // Stops the test before clips 0 and 1 are read if they are not both there.
    ASSERT_EQ(walker.clips.size(), 2u);
    EXPECT_EQ(walker.clips[0].name, "Walk");
    EXPECT_EQ(walker.clips[1].name, "Idle");
    EXPECT_DOUBLE_EQ(walker.clips[1].end, 1.5);
    // A parent has to come before its children, so one pass from the front can build on parents
    // that are already done. For node 0 this means a negative number, which stands for no parent.
    for (size_t i = 0; i < walker.nodes.size(); ++i)
        EXPECT_LT(walker.nodes[i].parent, int(i));
}

} // namespace
