// Files the glTF reader refuses: each gives one line naming the file and what is wrong, and
// nothing is read outside a buffer (the sanitizer builds run these too).
#include "host/import/description/sceneerror.h"
#include "host/import/gltf/gltfreader.h"
#include "support/gltfbuilder.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using gltf_test::bytes_of;
using gltf_test::DocBuilder;

namespace
{

// Turns the outcome of a read into text a test can search: the message of the SceneError, or
// "(read)" when nothing was thrown. An exception of another type is not caught, so it fails the
// test instead of passing for a refusal.
std::string refusal(const std::string& path, uint64_t limit = default_max_input_bytes)
{
    try
    {
        read_gltf(path, limit);
    }
    catch (const SceneError& error)
    {
        return error.what();
    }
    return "(read)";
}

// The triangle scene with one change made to it.
std::string triangle_with(const std::function<void(DocBuilder&)>& change)
{
    // The triangle comes with two accessors and two buffer views, numbers 0 and 1. The first
    // accessor or view that a change adds is therefore number 2, which is why the cases below
    // write a literal 2 into the meshes and expect "accessors[2]" or "bufferViews[2]" in the
    // message. Giving the triangle one more accessor or view would shift all of these.
    DocBuilder doc = DocBuilder::triangle();
    change(doc);
    return doc.gltf();
}

// A skinned triangle whose first vertex names joint `joint` with weight `weight`.
std::string skinned_triangle(uint8_t joint, float weight)
{
    DocBuilder doc = DocBuilder::triangle();
    // This becomes accessor 2 and the weights below accessor 3. The weights-raw case replaces the
    // text "\"WEIGHTS_0\":3", so the order of the two calls matters.
    const int joints =
        doc.accessor(doc.view(bytes_of<uint8_t>({joint, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})), 5121, 3, "VEC4");
    // Vertices 1 and 2 put their full weight on joint 0, which the skin has, so that vertex 0
    // alone decides whether the scene is good.
    const int weights = doc.floats({weight, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
    doc.meshes = "[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"JOINTS_0\":" + std::to_string(joints) +
                 ",\"WEIGHTS_0\":" + std::to_string(weights) + "},\"indices\":1}]}]";
    doc.nodes = "[{\"mesh\":0,\"skin\":0},{},{}]";
    doc.scenes = "[{\"nodes\":[0,1,2]}]";
    // Two joints make 0 and 1 the valid joint numbers. They count places in this list, not nodes.
    doc.skins = "[{\"joints\":[1,2]}]";
    return doc.gltf();
}

// A triangle whose node is scaled by an animation with the given key times. Times are the one
// thing a caller varies: {0, 2, 1} runs backwards at key 2, and {0, NaN} has a key that a plain
// "less than the one before" test would let through, since comparing with NaN is false.
std::string with_animation(const std::vector<float>& times)
{
    DocBuilder doc = DocBuilder::triangle();
    const int input = doc.floats(times, "SCALAR");
    // One VEC3 for each key, so that the output has the count the input asks for and the times
    // stay the sole fault.
    std::vector<float> values(times.size() * 3, 0);
    const int output = doc.floats(values, "VEC3");
    doc.animations = "[{\"samplers\":[{\"input\":" + std::to_string(input) +
                     ",\"output\":" + std::to_string(output) +
                     "}],\"channels\":[{\"sampler\":0,\"target\":{\"node\":0,\"path\":\"scale\"}}]}]";
    return doc.gltf();
}

// Changes the first match and leaves later ones alone. Text without a match comes back unchanged,
// so a pattern that no longer fits what the builder writes gives a good scene; where that was the
// case's one fault, the refusal is then "(read)" and the case fails, which is the sign to look
// here.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The triangle with its buffer named by a URI, in place of the bytes embedded in the document.
// Whether a file stands behind that URI is up to the test.
std::string with_buffer_uri(const std::string& uri)
{
    return DocBuilder::triangle().gltf(uri);
}

TEST(GltfBadInput, EachRefusalNamesTheFileAndTheFault)
{
    quorv_test::TempDir dir;
    // The scenes go one folder below the temporary directory, so that "../outside.bin" leads to a
    // file that exists.
    std::filesystem::create_directory(dir.file("scene"));
    const DocBuilder triangle = DocBuilder::triangle();
    // These are the very bytes the triangle needs. A reader that followed the path out of the
    // folder would succeed and give "(read)", so the cases that point here test the folder rule
    // and not a missing or short file.
    quorv_test::write_file(dir.file("outside.bin"), triangle.bin());
    const std::string glb = triangle.glb();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // One bad file and the text its refusal has to contain. The expected text may be just a part
    // of the message, which leaves out what varies, such as the path in front.
    struct Case
    {
        const char* name;  // in the folder "scene"
        std::string bytes; // "" writes nothing
        const char* expected;
    };
    // Each case aims at one fault, and everything around it is kept valid so that no other check
    // answers first. Replacing "JSON" by "JSOX", for instance, keeps the length, so the sizes in
    // the binary header still hold and the chunk type is what gets refused.
    const Case cases[] = {
        {"missing.gltf", "", "no such file"},
        {"character.obj", "o thing\n", "not a glTF file (the name must end in .gltf or .glb)"},
        {"cut.glb", glb.substr(0, glb.size() - 5), "truncated: the header gives"},
        {"cut-header.glb", glb.substr(0, 10), "not a binary glTF file (no 'glTF' header)"},
        {"cut-chunk.glb", replaced(glb, "JSON", "JSOX"),
         "not a binary glTF file (its first chunk is not JSON)"},
        {"broken.gltf", "{\"asset\": ", "not valid JSON"},
        {"old.gltf", replaced(triangle.gltf(), "\"2.0\"", "\"1.0\""), "glTF version '1.0' is not supported"},
        {"draco.gltf",
         triangle_with([](DocBuilder& d)
                       { d.extra = ",\"extensionsRequired\":[\"KHR_draco_mesh_compression\"]"; }),
         "meshes compressed with Draco (KHR_draco_mesh_compression) are not supported"},
        {"unknown-extension.gltf",
         triangle_with([](DocBuilder& d) { d.extra = ",\"extensionsRequired\":[\"EXT_future\"]"; }),
         "requires the extension 'EXT_future', which this reader does not support"},
        {"count-past-view.gltf",
         triangle_with(
             [](DocBuilder& d)
             {
                 // Four elements of 12 bytes need 48 bytes, and view 0 has 36.
                 d.accessor(0, 5126, 4, "VEC3");
                 // The primitive has to name the new accessor, so that the reader has a reason to
                 // read it. The cases below do the same.
                 d.meshes = replaced(d.meshes, "\"POSITION\":0", "\"POSITION\":2");
             }),
         "accessors[2]: 4 elements of 12 bytes at offset 0 run past the end of buffer view 0 (36 bytes)"},
        {"offset-past-view.gltf",
         triangle_with(
             [](DocBuilder& d)
             {
                 // The offset is 2^32 - 1. Adding the 36 bytes of data in 32 bits would wrap to
                 // 35, which seems to fit a view of 36 bytes, so the case catches a bounds check
                 // done in too narrow a type.
                 d.accessor(0, 5126, 3, "VEC3", ",\"byteOffset\":4294967295");
                 d.meshes = replaced(d.meshes, "\"POSITION\":0", "\"POSITION\":2");
             }),
         "run past the end of buffer view 0"},
        {"view-past-buffer.gltf",
         triangle_with(
             [](DocBuilder& d)
             {
                 // The same trap in 64 bits: 8 + (2^64 - 1) wraps to 7, which is less than the 44
                 // bytes of the buffer. The check has to compare without letting the sum overflow.
                 d.view_json("{\"buffer\":0,\"byteOffset\":8,\"byteLength\":18446744073709551615}");
                 d.accessor(2, 5126, 1, "VEC3");
                 d.meshes = replaced(d.meshes, "\"POSITION\":0", "\"POSITION\":2");
             }),
         "bufferViews[2]: 18446744073709551615 bytes at offset 8 run past the end of buffer 0 (44 bytes)"},
        {"short-stride.gltf",
         triangle_with(
             [](DocBuilder& d)
             {
                 // A stride of 8 is within the general range of 4..252, so it is the comparison
                 // with the 12 bytes of a float VEC3 that refuses it.
                 d.view_json("{\"buffer\":0,\"byteLength\":36,\"byteStride\":8}");
                 d.accessor(2, 5126, 3, "VEC3");
                 d.meshes = replaced(d.meshes, "\"POSITION\":0", "\"POSITION\":2");
             }),
         "accessors[2]: byteStride 8 of bufferViews[2] is less than the element size 12"},
        {"odd-stride.gltf",
         triangle_with(
             [](DocBuilder& d)
             {
                 // A stride of 3 is below the element size as well. The expected message shows
                 // that the range of the stride is checked first.
                 d.view_json("{\"buffer\":0,\"byteLength\":36,\"byteStride\":3}");
                 d.accessor(2, 5126, 3, "VEC3");
                 d.meshes = replaced(d.meshes, "\"POSITION\":0", "\"POSITION\":2");
             }),
         "bufferViews[2]: byteStride 3 is outside 4..252"},
        {"short-buffer.gltf", replaced(triangle.gltf(), "\"byteLength\":44}", "\"byteLength\":45}"),
         "buffers[0]: byteLength is 45 but only 44 bytes are there"},
        {"sparse-index.gltf",
         triangle_with(
             [](DocBuilder& d)
             {
                 // The sparse index is 5 in an accessor of 3 elements, where 0 to 2 are valid.
                 // Written without a check, the value would land behind the end of the decoded
                 // array.
                 const int indices = d.view(bytes_of<uint16_t>({5}));
                 const int values = d.view(bytes_of<float>({1, 1, 1}));
                 d.accessor(
                     0, 5126, 3, "VEC3",
                     ",\"sparse\":{\"count\":1,\"indices\":{\"bufferView\":" + std::to_string(indices) +
                         ",\"componentType\":5123},\"values\":{\"bufferView\":" + std::to_string(values) +
                         "}}");
                 d.meshes = replaced(d.meshes, "\"POSITION\":0", "\"POSITION\":2");
             }),
         "accessors[2].sparse.indices: index 5 is out of range (3 elements)"},
        {"vertex-index.gltf",
         triangle_with(
             [](DocBuilder& d)
             {
                 // The index 7 itself is stored correctly inside its view. It is wrong just in
                 // relation to the 3 positions, so the reader has to compare the two accessors.
                 d.accessor(d.view(bytes_of<uint32_t>({0, 1, 7})), 5125, 3, "SCALAR");
                 d.meshes = replaced(d.meshes, "\"indices\":1", "\"indices\":2");
             }),
         "meshes[0].primitives[0].indices: accessors[2] element 2: vertex index 7 out of range (3 vertices)"},
        {"counts-differ.gltf",
         triangle_with(
             [](DocBuilder& d)
             {
                 // Six floats are two VEC3 normals beside three positions.
                 d.floats({0, 0, 1, 0, 0, 1}, "VEC3");
                 d.meshes = replaced(d.meshes, "\"POSITION\":0", "\"POSITION\":0,\"NORMAL\":2");
             }),
         "meshes[0].primitives[0].attributes.NORMAL: accessors[2] has 2 elements, the others 3"},
        {"no-accessor.gltf",
         triangle_with([](DocBuilder& d)
                       { d.meshes = replaced(d.meshes, "\"POSITION\":0", "\"POSITION\":9"); }),
         "meshes[0].primitives[0].attributes.POSITION: 9 names no entry of 'accessors' (2 entries)"},
        {"lines.gltf",
         triangle_with([](DocBuilder& d)
                       { d.meshes = replaced(d.meshes, "\"indices\":1", "\"indices\":1,\"mode\":1"); }),
         "meshes[0].primitives[0]: mode 1 (points or lines) is not supported; only triangles, strips and "
         "fans are"},
        {"draco-primitive.gltf",
         triangle_with(
             [](DocBuilder& d)
             {
                 // An empty extension object is enough. The document does not list the extension
                 // as required, so this goes past the check that refuses draco.gltf and has to be
                 // caught at the primitive.
                 d.meshes = replaced(d.meshes, "\"indices\":1",
                                     "\"indices\":1,\"extensions\":{\"KHR_draco_mesh_compression\":{}}");
             }),
         "meshes[0].primitives[0]: is compressed with Draco (KHR_draco_mesh_compression), which is not "
         "supported"},
        {"cycle.gltf",
         triangle_with([](DocBuilder& d)
                       { d.nodes = "[{\"mesh\":0},{\"children\":[2]},{\"children\":[1]}]"; }),
         "nodes[1]: is its own ancestor (the node tree has a cycle)"},
        {"own-child.gltf", triangle_with([](DocBuilder& d) { d.nodes = "[{\"mesh\":0,\"children\":[0]}]"; }),
         "nodes[0]: is its own ancestor (the node tree has a cycle)"},
        {"two-parents.gltf",
         triangle_with(
             [](DocBuilder& d)
             {
                 // Nodes 0 and 1 both claim node 2. There is no cycle here, so this needs a check
                 // of its own beside the ancestor test.
                 d.nodes = "[{\"mesh\":0,\"children\":[2]},{\"children\":[2]},{}]";
                 d.scenes = "[{\"nodes\":[0,1]}]";
             }),
         "nodes[2]: has more than one parent (nodes[0] and nodes[1])"},
        {"joint-range.gltf", skinned_triangle(5, 0.5f),
         "meshes[0].primitives[0]: vertex 0 names joint 5 of skins[0], which has 2 joints"},
        {"weights-raw.gltf", replaced(skinned_triangle(0, 1), "\"WEIGHTS_0\":3", "\"WEIGHTS_0\":2"),
         "meshes[0].primitives[0].attributes.WEIGHTS_0: accessors[2] must hold floats or normalized "
         "integers"},
        {"joint-twice.gltf", replaced(skinned_triangle(0, 1), "\"joints\":[1,2]", "\"joints\":[1,1]"),
         "skins[0].joints: lists nodes[1] twice"},
        {"matrix-overflow.gltf",
         triangle_with([](DocBuilder& d)
                       { d.nodes = "[{\"mesh\":0,\"matrix\":[1,0,0,0,0,1,0,0,0,0,1,0,1e39,0,0,1]}]"; }),
         "nodes[0].matrix[12]: 1e+39 does not fit a 32-bit float"},
        {"translation-overflow.gltf",
         triangle_with([](DocBuilder& d) { d.nodes = "[{\"mesh\":0,\"translation\":[0,-1e300,0]}]"; }),
         "nodes[0].translation[1]: -1e+300 does not fit a 32-bit float"},
        {"inverse-bind-nan.gltf",
         triangle_with(
             [&](DocBuilder& d)
             {
                 std::vector<float> matrices(32, 0);
                 // Each matrix has 16 floats, so float 21 is in the second one (16 to 31), which
                 // the message calls element 1.
                 matrices[21] = nan;
                 d.floats(matrices, "MAT4");
                 d.nodes = "[{\"mesh\":0,\"skin\":0},{},{}]";
                 d.scenes = "[{\"nodes\":[0,1,2]}]";
                 d.skins = "[{\"joints\":[1,2],\"inverseBindMatrices\":2}]";
             }),
         "accessors[2] (skins[0].inverseBindMatrices): element 1 holds a value that is not finite"},
        {"position-inf.gltf",
         triangle_with(
             [&](DocBuilder& d)
             {
                 // The infinity is float 3, the x of the second position: element 1 again.
                 d.floats({0, 0, 0, inf, 0, 0, 0, 1, 0}, "VEC3");
                 d.meshes = replaced(d.meshes, "\"POSITION\":0", "\"POSITION\":2");
             }),
         "accessors[2] (meshes[0].primitives[0].attributes.POSITION): element 1 holds a value that is not "
         "finite"},
        {"times-backwards.gltf", with_animation({0, 2, 1}),
         "animations[0].samplers[0].input: accessors[2] key 2 at 1 s comes before the key before it"},
        {"times-nan.gltf", with_animation({0, nan}),
         "animations[0].samplers[0].input): element 1 holds a value that is not finite"},
        {"up.gltf", with_buffer_uri("../outside.bin"),
         "buffers[0].uri: '../outside.bin' lies outside the scene's folder"},
        {"escaped.gltf", with_buffer_uri("%2E%2E/outside.bin"),
         "'%2E%2E/outside.bin' lies outside the scene's folder"},
        {"absolute.gltf", with_buffer_uri(dir.file("outside.bin")), "lies outside the scene's folder"},
        {"scheme.gltf", with_buffer_uri("file:///etc/hostname"), "lies outside the scene's folder"},
        {"bad-escape.gltf", with_buffer_uri("a%2"), "buffers[0].uri: 'a%2' has a broken %-escape"},
        {"lost.gltf", with_buffer_uri("lost.bin"), "buffers[0].uri: 'lost.bin' is missing"},
        {"base64.gltf", with_buffer_uri("data:application/octet-stream;base64,AA*A"),
         "buffers[0].uri: the data URI is not valid base64"},
        {"fallback-read.gltf",
         replaced(triangle.gltf(), "\"byteLength\":44}",
                  "\"byteLength\":44,\"extensions\":{\"EXT_meshopt_compression\":{\"fallback\":true}}}"),
         "buffers[0]: is only the fallback of compressed views and holds no data"},
        {"meshopt-garbage.gltf",
         triangle_with(
             [](DocBuilder& d)
             {
                 // The numbers agree with each other (3 elements of 12 bytes are 36), but the
                 // first 36 bytes of buffer 0 are the triangle's plain floats and not a compressed
                 // stream. What fails is the decoding itself.
                 d.view_json("{\"buffer\":0,\"byteLength\":36,\"byteStride\":12,\"extensions\":{\"EXT_"
                             "meshopt_compression\":"
                             "{\"buffer\":0,\"byteLength\":36,\"byteStride\":12,\"count\":3,\"mode\":"
                             "\"ATTRIBUTES\"}}}");
                 d.accessor(2, 5126, 3, "VEC3");
                 d.meshes = replaced(d.meshes, "\"POSITION\":0", "\"POSITION\":2");
             }),
         "bufferViews[2].extensions.EXT_meshopt_compression: the compressed bytes do not decode"},
        {"meshopt-filter.gltf",
         triangle_with(
             [](DocBuilder& d)
             {
                 // The filter is checked against the stride: 12 is refused where QUATERNION needs
                 // 8. The bytes here would not decode either, so the expected text also fixes that
                 // the filter's rule is reported first.
                 d.view_json("{\"buffer\":0,\"byteLength\":36,\"extensions\":{\"EXT_meshopt_compression\":"
                             "{\"buffer\":0,\"byteLength\":36,\"byteStride\":12,\"count\":3,\"mode\":"
                             "\"ATTRIBUTES\",\"filter\":\"QUATERNION\"}}}");
                 d.accessor(2, 5126, 3, "VEC3");
                 d.meshes = replaced(d.meshes, "\"POSITION\":0", "\"POSITION\":2");
             }),
         "bufferViews[2].extensions.EXT_meshopt_compression: QUATERNION needs byteStride 8"},
    };
    for (const Case& c : cases)
    {
        const std::string path = dir.file(std::string("scene/") + c.name);
        // Leaving the file out is what makes missing.gltf missing. The names in the table differ
        // from each other, so no case finds the file of an earlier one.
        if (!c.bytes.empty())
            quorv_test::write_file(path, c.bytes);
        const std::string what = refusal(path);
        // rfind with position 0 can match at the start alone, which makes this a "starts with"
        // test. The text "(read)" fails it, so a file that is wrongly accepted shows up here.
        EXPECT_EQ(what.rfind(path + ": ", 0), 0u) << c.name << ": " << what;
        EXPECT_NE(what.find(c.expected), std::string::npos) << c.name << ": " << what;
        // A message has to stay on one line, including those that pass on what a JSON parser said.
        EXPECT_EQ(what.find('\n'), std::string::npos) << c.name << ": " << what;
    }
}

TEST(GltfBadInput, AnInputOverTheLimitIsRefusedBeforeItIsRead)
{
    quorv_test::TempDir dir;
    quorv_test::write_file(dir.file("big.gltf"), DocBuilder::triangle().gltf());
    // The size of the file in front of "bytes" is left out of the expected text, so the test does
    // not depend on how long the builder's JSON is.
    EXPECT_NE(refusal(dir.file("big.gltf"), 100).find("bytes is more than the input limit of 100 bytes"),
              std::string::npos);
}

// A view-less accessor is all zeros however long: read by many primitives, a small file could
// ask for any amount of memory. What the reader makes counts against the same limit.
TEST(GltfBadInput, AScenesDataMayNotGrowPastTheLimitOnceRead)
{
    DocBuilder doc = DocBuilder::triangle();
    // 60 elements of 12 bytes are 720 bytes, made from a few dozen characters of JSON.
    const int zeros = doc.accessor_json("{\"componentType\":5126,\"count\":60,\"type\":\"VEC3\"}");
    const std::string primitive = "{\"attributes\":{\"POSITION\":" + std::to_string(zeros) + "}}";
    doc.meshes = "[{\"primitives\":[" + primitive + "," + primitive + "]}]";
    quorv_test::TempDir dir;
    quorv_test::write_file(dir.file("zeros.gltf"), doc.gltf());
    // The file itself has to be smaller than the limit used below. Otherwise the check on the
    // input size would refuse it and the growth of the data would not be tested.
    ASSERT_LT(quorv_test::read_file(dir.file("zeros.gltf")).size(), 1000u);
    // The first primitive brings the total to 720 and passes; the second takes it to 1440 and is
    // refused, which is why the message names primitives[1]. One accessor read twice counts twice.
    EXPECT_EQ(refusal(dir.file("zeros.gltf"), 1000),
              dir.file("zeros.gltf") +
                  ": accessors[2] (meshes[0].primitives[1].attributes.POSITION): the scene's "
                  "data grows past the input limit of 1000 bytes once read");
    // 1440 is just what the two reads add up to, so a total equal to the limit is still accepted.
    EXPECT_EQ(refusal(dir.file("zeros.gltf"), 1440), "(read)");
}

// Every prefix of a small .glb is refused with a message, never read past its end.
TEST(GltfBadInput, EveryTruncationOfAGlbIsRefused)
{
    const std::string glb = DocBuilder::triangle().glb();
    // Starts with no bytes at all and stops one byte short of the whole file, which would be read
    // without a fault.
    for (size_t length = 0; length < glb.size(); ++length)
    {
        // The prefix is copied into a block of its own length. Passing a pointer into the full
        // file would leave valid bytes after the cut, and a sanitizer build would not see a read
        // past the end.
        std::vector<unsigned char> cut(glb.begin(), glb.begin() + std::ptrdiff_t(length));
        EXPECT_THROW(gltf::read_gltf_bytes(cut.data(), cut.size(), "cut.glb", ""), SceneError) << length;
    }
}

// Bytes read from memory with an empty folder have no place where external files could be looked
// for, so a buffer in a file of its own is refused by name.
TEST(GltfBadInput, AnExternalBufferIsRefusedWithoutAFolder)
{
    const std::string text = DocBuilder::triangle().gltf("inside.bin");
    try
    {
        gltf::read_gltf_bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size(), "memory.gltf",
                              "");
        // Reached when nothing was thrown. Without it, a reader that accepts the document would
        // pass the test.
        FAIL() << "read";
    }
    catch (const SceneError& error)
    {
        // Compares the whole message. The name handed to read_gltf_bytes stands where a path would
        // be.
        EXPECT_STREQ(error.what(),
                     "memory.gltf: buffers[0].uri: the external file 'inside.bin' cannot be read here");
    }
}

} // namespace
