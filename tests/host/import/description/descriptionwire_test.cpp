/*
 * Checks the byte form of a source::Description by encoding one sample, full_description, and
 * decoding it whole, cut, damaged or with a rule broken. The sample must itself keep the decoder's
 * rules, since the round trip decodes it and each broken case starts from it with a single edit. A
 * refusal is a SceneError whose message starts with the name passed to decode_description.
 */
#include "host/import/description/descriptionwire.h"
#include "host/import/description/sceneerror.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace source;

namespace
{

// A description that uses every field, with floats whose bits a lossy trip would change.
Description full_description()
{
    Description d;
    d.path = "chars/hero.fbx";
    d.format = Format::fbx;
    d.up = Up::z;
    d.metres_per_unit = 0.01;
    d.unit_declared = true;
    d.bind_shape = BindShape::mesh_node_world;
    Node root;
    root.name = "Hips \xC3\xA9";
    // Negative zero equals zero in a comparison, a denormal is lost where tiny values are flushed,
    // and a third has no short decimal form, so each exposes a different lossy conversion.
    root.translation = {-0.0f, std::numeric_limits<float>::denorm_min(), 1.0f / 3.0f};
    root.matrix.m[12] = 123456.789f;
    // The copy carries the root's odd floats along. Its parent is node 0, which stands earlier in
    // the list, as the decoder demands.
    Node arm = root;
    arm.name = "";
    arm.parent = 0;
    arm.mesh = 0;
    arm.skin = 0;
    arm.rotation = {0.5f, -0.5f, 0.5f, 0.5f};
    arm.inherit = Inherit::ignore_parent_scale;
    d.nodes = {root, arm};
    Primitive p;
    p.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    p.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    p.uvs = {{0, 0}, {1, 0}, {0, 1}};
    p.indices = {0, 1, 2};
    // Two influences for each of three vertices make six joints and six weights, stored vertex by
    // vertex. The joints index the skin's joint list, not the nodes.
    p.influences = 2;
    p.joints = {0, 1, 1, 0, 0, 1};
    p.weights = {0.75f, 0.25f, 1, 0, 0.5f, 0.5f};
    p.material = 3;
    // The second primitive is left empty so that lists of length zero make the trip too.
    d.meshes = {Mesh{"Body", {p, Primitive{}}}};
    Skin skin;
    skin.name = "skin";
    skin.joints = {0, 1};
    skin.inverse_bind.resize(2);
    skin.inverse_bind[1].m[5] = 1e-30f;
    skin.skeleton = 0;
    d.skins = {skin};
    Curve curve;
    curve.node = 1;
    curve.path = Path::rotation;
    curve.interpolation = Interpolation::cubic;
    curve.times = {0, 0.5f};
    // A cubic key holds an in-tangent, a value and an out-tangent, each of four floats for a
    // rotation: 2 keys * 3 * 4 = 24.
    curve.values.assign(24, 0.1f);
    d.clips = {Clip{"Walk", {curve}, 1.5, 2.25}};
    d.notes = {"morph targets ignored"};
    d.warnings = {"a warning", ""};
    return d;
}

// Compares floats by representation, because == cannot tell -0.0f from 0.0f.
uint32_t bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

TEST(DescriptionWire, RoundTripsEveryFieldBitForBit)
{
    const Description d = full_description();
    const std::string bytes = encode_description(d);
    const Description back = decode_description(bytes, "hero.fbx");
    // Equal bytes cover whatever the encoder writes, but a field skipped by both directions would
    // go unnoticed here; the direct comparisons below guard against that.
    EXPECT_EQ(encode_description(back), bytes);
    EXPECT_EQ(back.path, d.path);
    EXPECT_EQ(back.format, Format::fbx);
    EXPECT_EQ(back.bind_shape, BindShape::mesh_node_world);
    EXPECT_EQ(back.metres_per_unit, 0.01);
    EXPECT_EQ(back.nodes[0].name, "Hips \xC3\xA9");
    EXPECT_EQ(bits(back.nodes[0].translation.x), bits(-0.0f));
    EXPECT_EQ(bits(back.nodes[0].translation.y), bits(std::numeric_limits<float>::denorm_min()));
    EXPECT_EQ(back.nodes[1].inherit, Inherit::ignore_parent_scale);
    EXPECT_EQ(bits(back.skins[0].inverse_bind[1].m[5]), bits(1e-30f));
    EXPECT_EQ(back.meshes[0].primitives[0].joints, d.meshes[0].primitives[0].joints);
    EXPECT_EQ(back.clips[0].curves[0].interpolation, Interpolation::cubic);
    EXPECT_EQ(back.clips[0].end, 2.25);
    EXPECT_EQ(back.warnings, d.warnings);
}

TEST(DescriptionWire, EveryCutAndEveryChangedByteIsRefusedOrDecodesCleanly)
{
    const std::string bytes = encode_description(full_description());
    // Every shorter prefix, the empty one included, must throw, so no cut may pass for a complete
    // description.
    for (size_t size = 0; size < bytes.size(); ++size)
        EXPECT_THROW(decode_description(bytes.substr(0, size), "hero.fbx"), SceneError) << size;
    for (size_t at = 0; at < bytes.size(); ++at)
        for (unsigned char value : {0x00, 0x7F, 0xFF})
        {
            std::string damaged = bytes;
            damaged[at] = static_cast<char>(value);
            try
            {
                // A changed byte may still be valid, such as one inside a float, so decoding is
                // allowed. The result must then survive another trip; a refusal of that second
                // trip would carry the name "x" and fail the prefix check below.
                const Description d = decode_description(damaged, "hero.fbx");
                EXPECT_EQ(decode_description(encode_description(d), "x").nodes.size(), d.nodes.size());
            }
            catch (const SceneError& e)
            {
                EXPECT_EQ(std::string(e.what()).rfind("hero.fbx: the reader's result is damaged: ", 0), 0u)
                    << e.what();
            }
        }
}

TEST(DescriptionWire, ABrokenRuleOfTheDescriptionIsRefused)
{
    struct Case
    {
        const char* what;
        void (*damage)(Description&);
        const char* message;
    };
    // The numbers follow from the sample: three vertices make index 3 the first one out of range,
    // and two nodes or joints make 2 so. Dropping one weight leaves 5 of 6, dropping one curve
    // value 23 of 24.
    const Case cases[] = {
        {"parent after child", [](Description& d) { d.nodes[0].parent = 1; }, "node 0: parent 1"},
        {"vertex index", [](Description& d) { d.meshes[0].primitives[0].indices[2] = 3; },
         "vertex index 3 past 3"},
        {"skin joint", [](Description& d) { d.skins[0].joints[1] = 2; }, "joint node 2 past its list"},
        {"vertex joint", [](Description& d) { d.meshes[0].primitives[0].joints[0] = 2; },
         "joint 2 past its skin"},
        {"weights", [](Description& d) { d.meshes[0].primitives[0].weights.pop_back(); },
         "influences do not"},
        {"curve node", [](Description& d) { d.clips[0].curves[0].node = 7; }, "node 7 past 2"},
        {"curve values", [](Description& d) { d.clips[0].curves[0].values.pop_back(); },
         "do not match its key"},
        {"skin without mesh", [](Description& d) { d.nodes[1].mesh = -1; }, "a mesh or skin index"},
    };
    for (const Case& c : cases)
    {
        Description d = full_description();
        c.damage(d);
        try
        {
            decode_description(encode_description(d), "hero.fbx");
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": decoded";
        }
        catch (const SceneError& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // A count no remaining bytes can hold is refused before anything is allocated for it.
    std::string bytes = encode_description(Description{});
    // An empty description ends in the count of an empty list. These four bytes, lowest first,
    // turn it into 2147483647 with nothing behind it.
    bytes.replace(bytes.size() - 4, 4, "\xFF\xFF\xFF\x7F");
    EXPECT_THROW(decode_description(bytes, "x"), SceneError);
}

} // namespace
