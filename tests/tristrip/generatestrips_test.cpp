/*
 * Checks the strip generator by what its strips draw rather than by the exact index order it
 * chooses. generate() applies the settings, runs GenerateStrips and takes ownership of the groups;
 * drawn_triangles() turns them back into a sorted triangle list to compare with that of the input.
 * The larger meshes go through a table of cache and stitching settings, while the small
 * hand-written lists pin down group counts, degenerate input and refused arguments.
 */
#include "testmeshes.h"
#include "tristrip/tristrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace tristrip_test;

namespace
{

// Groups released through the generator's own operation, whatever the test's outcome.
struct GroupsDeleter
{
    void operator()(PrimitiveGroup* groups) const { ReleasePrimitiveGroups(groups); }
};
using Groups = std::unique_ptr<PrimitiveGroup[], GroupsDeleter>;

// Owns the groups, so it can be moved but not copied, and raw references into groups are good only
// while it lives. The count is an unsigned short because GenerateStrips writes through a pointer
// to it.
struct Result
{
    bool ok = false;
    Groups groups;
    unsigned short count = 0;
};

Result generate(const IndexList& list, unsigned int cache_size = 16, bool stitch = true)
{
    // The settings are not arguments of GenerateStrips, so both are set before each call here;
    // otherwise a value from an earlier call could carry over.
    SetCacheSize(cache_size);
    SetStitchStrips(stitch);
    Result r;
    PrimitiveGroup* groups = nullptr;
    r.ok = GenerateStrips(list.data(), unsigned(list.size()), &groups, &r.count);
    r.groups.reset(groups);
    return r;
}

// Every triangle that the groups draw, normalised and sorted, for comparison with the list's.
std::vector<Triangle> drawn_triangles(const Result& r)
{
    std::vector<Triangle> drawn;
    for (unsigned g = 0; g < r.count; ++g)
    {
        EXPECT_EQ(r.groups[g].type, PT_STRIP);
        const auto part = triangles_of_strip(r.groups[g].indices, r.groups[g].numIndices);
        drawn.insert(drawn.end(), part.begin(), part.end());
    }
    // Triangles were gathered group by group, so the whole needs one more sort before it can equal
    // the list's.
    std::sort(drawn.begin(), drawn.end());
    return drawn;
}

struct Settings
{
    const char* name;
    unsigned int cache_size;
    bool stitch;
};

// The setting that the exporter uses first, then a cache too small to model, a larger cache,
// and separate strips.
constexpr Settings k_settings[] = {
    {"cache 16, stitched", 16, true},
    {"no cache, stitched", 0, true},
    {"cache 32, stitched", 32, true},
    {"cache 16, separate", 16, false},
};

// A failed ASSERT returns from this helper alone: the remaining settings are skipped, but a caller
// looping over seeds goes on to the next one.
void expect_strips_draw_exactly(const IndexList& list)
{
    const auto expected = triangles_of_list(list);
    for (const Settings& s : k_settings)
    {
        SCOPED_TRACE(s.name);
        const Result r = generate(list, s.cache_size, s.stitch);
        ASSERT_TRUE(r.ok);
        // Only stitching fixes the count in advance; the number of separate strips depends on the
        // mesh.
        if (s.stitch)
        {
            EXPECT_EQ(r.count, 1);
        }
        EXPECT_EQ(drawn_triangles(r), expected);
    }
}

} // namespace

TEST(GenerateStrips, OneTriangleGivesAStripOfItsThreeIndices)
{
    const IndexList list{4, 9, 7};
    const Result r = generate(list);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.groups[0].type, PT_STRIP);
    ASSERT_EQ(r.groups[0].numIndices, 3u);
    const Triangle strip{r.groups[0].indices[0], r.groups[0].indices[1], r.groups[0].indices[2]};
    EXPECT_EQ(normalised(strip), normalised({4, 9, 7})); // any start corner, same winding
}

TEST(GenerateStrips, DisconnectedPartsGiveOneStripJoinedByDegenerateTriangles)
{
    // A quad, a lone triangle and a second quad that share no vertex.
    const IndexList list{0, 1, 2, 2, 1, 3, 10, 11, 12, 20, 21, 22, 22, 21, 23};
    const Result r = generate(list);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.count, 1);
    const PrimitiveGroup& strip = r.groups[0];
    EXPECT_EQ(drawn_triangles(r), triangles_of_list(list));
    size_t degenerate_count = 0;
    // Comparing drawn triangles does not show how the parts were joined, so each window of three
    // indices is tested here. Writing k + 2 < numIndices avoids the unsigned wrap that numIndices
    // - 2 would give for a very short strip.
    for (unsigned k = 0; k + 2 < strip.numIndices; ++k)
        degenerate_count += degenerate({strip.indices[k], strip.indices[k + 1], strip.indices[k + 2]});
    EXPECT_GT(degenerate_count, 0u);
}

// Each quad's two triangles share an edge and fit one strip, so five triangles make three groups:
// quad, triangle, quad.
TEST(GenerateStrips, SeparateStripsGiveAGroupPerPart)
{
    const IndexList list{0, 1, 2, 2, 1, 3, 10, 11, 12, 20, 21, 22, 22, 21, 23};
    const Result r = generate(list, 16, false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(drawn_triangles(r), triangles_of_list(list));
}

TEST(GenerateStrips, StitchingIsOnWithoutAnySetting)
{
    // GenerateStrips is called directly because generate() would set stitching itself. That also
    // means the groups must be released by hand.
    const IndexList list{0, 1, 2, 10, 11, 12};
    PrimitiveGroup* groups = nullptr;
    unsigned short count = 0;
    ASSERT_TRUE(GenerateStrips(list.data(), unsigned(list.size()), &groups, &count));
    EXPECT_EQ(count, 1);
    ReleasePrimitiveGroups(groups);
}

TEST(GenerateStrips, GridStripDrawsEveryTriangleWithItsWinding)
{
    expect_strips_draw_exactly(grid_mesh(80, 60)); // 9,600 triangles
}

TEST(GenerateStrips, RandomMeshStripDrawsEveryTriangleWithItsWinding)
{
    for (uint32_t seed : {1u, 2u, 3u})
    {
        SCOPED_TRACE(seed);
        expect_strips_draw_exactly(random_mesh(seed));
    }
}

TEST(GenerateStrips, StripIndicesStayInTheListsVertexRange)
{
    const IndexList list = random_mesh(7);
    const uint16_t highest = *std::max_element(list.begin(), list.end());
    const Result r = generate(list);
    ASSERT_TRUE(r.ok);
    // Reading group 0 alone covers everything, since generate() stitches by default.
    const PrimitiveGroup& strip = r.groups[0];
    EXPECT_LE(*std::max_element(strip.indices, strip.indices + strip.numIndices), highest);
}

TEST(GenerateStrips, GroupCountWidthNeverLosesAStrip)
{
    // Two families of triangles over 65,521 vertices (a prime) whose edges span 1, 2, 3 and
    // 4, 5, 9 vertices: no two triangles share an edge, so every triangle is a strip of its own,
    // more strips than a 16-bit group count can name.
    const uint32_t n = 65521;
    // Each family has 65,521 triangles, 131,042 in all, about twice what the count can hold. The
    // remainder wraps the last ones round, so every index fits 16 bits: i = 65,520 gives 65,520,
    // 0, 2 in the first family.
    IndexList list;
    for (uint32_t i = 0; i < n; ++i)
        list.insert(list.end(), {uint16_t(i), uint16_t((i + 1) % n), uint16_t((i + 3) % n)});
    for (uint32_t i = 0; i < n; ++i)
        list.insert(list.end(), {uint16_t(i), uint16_t((i + 4) % n), uint16_t((i + 9) % n)});

    const Result separate = generate(list, 16, false);
    ASSERT_TRUE(separate.ok);
    // The count stops at the largest 16-bit value, yet the next check still wants every triangle
    // drawn, so some groups have to carry more than one strip.
    EXPECT_EQ(separate.count, 65535);
    EXPECT_EQ(drawn_triangles(separate), triangles_of_list(list));

    const Result stitched = generate(list);
    ASSERT_TRUE(stitched.ok);
    EXPECT_EQ(stitched.count, 1);
    EXPECT_EQ(drawn_triangles(stitched), triangles_of_list(list));
}

TEST(GenerateStrips, DegenerateTrianglesAreLeftOut)
{
    // Of the three triangles, (0, 0, 1) and (3, 3, 3) repeat a vertex; only (0, 1, 2) remains,
    // hence three indices.
    const Result some = generate({0, 0, 1, 0, 1, 2, 3, 3, 3});
    ASSERT_TRUE(some.ok);
    ASSERT_EQ(some.count, 1);
    EXPECT_EQ(some.groups[0].numIndices, 3u);
    EXPECT_EQ(drawn_triangles(some), triangles_of_list({0, 1, 2}));

    // Nothing drawable still gives the one group a caller reads, with an empty strip.
    for (const IndexList& nothing : {IndexList{}, IndexList{5, 5, 6}})
    {
        for (bool stitch : {true, false})
        {
            // An empty list is a success with zero indices, unlike the index count of 4 that the
            // next test expects to be refused.
            const Result r = generate(nothing, 16, stitch);
            ASSERT_TRUE(r.ok);
            ASSERT_EQ(r.count, 1);
            EXPECT_EQ(r.groups[0].type, PT_STRIP);
            EXPECT_EQ(r.groups[0].numIndices, 0u);
        }
    }
}

TEST(GenerateStrips, RefusesBadArgumentsAndReportsNoGroups)
{
    const IndexList list{0, 1, 2, 3};
    PrimitiveGroup* groups = reinterpret_cast<PrimitiveGroup*>(&groups); // must be overwritten
    // Both outputs start with values that cannot pass for an empty result, so a refusal that
    // leaves them untouched fails the checks.
    unsigned short count = 7;

    EXPECT_FALSE(GenerateStrips(list.data(), 4, &groups, &count)); // not whole triangles
    EXPECT_EQ(groups, nullptr);
    EXPECT_EQ(count, 0);

    count = 7;
    EXPECT_FALSE(GenerateStrips(nullptr, 3, &groups, &count));
    EXPECT_EQ(groups, nullptr);
    EXPECT_EQ(count, 0);

    // With one output pointer null, the call must still fail and the other output must read as
    // empty.
    EXPECT_FALSE(GenerateStrips(list.data(), 3, nullptr, &count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(GenerateStrips(list.data(), 3, &groups, nullptr));
    EXPECT_EQ(groups, nullptr);
}
