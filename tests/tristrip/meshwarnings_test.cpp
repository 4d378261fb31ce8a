/*
 * Checks the warnings that strip generation sends to the debugger output for crowded edges and
 * repeated triangles, and that such triangles are drawn all the same. strip_and_listen gathers the
 * messages through collect, generates one stitched strip and decodes it back into triangles. The
 * tests then compare the messages, in order, and the sorted triangles with what the input list
 * calls for.
 */
#include "platform/debugoutput.h"
#include "testmeshes.h"
#include "tristrip/tristrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tristrip_test;

namespace
{

const std::string k_edge = "BuildStripifyInfo: > 2 triangles on an edge... uncertain consequences\n";
const std::string k_duplicate = "GetNextIndex: Duplicate triangle sent\n";

void collect(const char* text, void* context)
{
    static_cast<std::vector<std::string>*>(context)->push_back(text);
}

// The debugger output of one generation, and what it drew.
struct Listened
{
    std::vector<std::string> output;
    std::vector<Triangle> drawn;
};

Listened strip_and_listen(const IndexList& list)
{
    Listened run;
    // The sink is given a pointer into run, so it has to be taken away again before run leaves
    // this function.
    platform::set_debug_sink(collect, &run.output);
    SetCacheSize(16);
    SetStitchStrips(true);
    PrimitiveGroup* groups = nullptr;
    unsigned short count = 0;
    const bool ok = GenerateStrips(list.data(), unsigned(list.size()), &groups, &count);
    platform::set_debug_sink(nullptr, nullptr);
    EXPECT_TRUE(ok);
    // With stitching on, the whole mesh is expected in the first group, so only groups[0] is
    // decoded.
    if (ok && count > 0)
        run.drawn = triangles_of_strip(groups[0].indices, groups[0].numIndices);
    ReleasePrimitiveGroups(groups);
    // triangles_of_strip keeps strip order, while triangles_of_list sorts; without this the two
    // could not be compared.
    std::sort(run.drawn.begin(), run.drawn.end());
    return run;
}

std::vector<std::string> repeated(const std::string& text, size_t times)
{
    return std::vector<std::string>(times, text);
}

} // namespace

TEST(StripWarnings, EachExtraTriangleWarnsOnceAndIsStillDrawn)
{
    // Edge warnings: each triangle beyond the second on one (undirected) edge.
    // Duplicate warnings: each triangle that repeats an earlier one in the same winding.
    struct Case
    {
        const char* name;
        IndexList list;
        size_t edge_warnings;
        size_t duplicate_warnings;
    };
    const Case cases[] = {
        {"two triangles share edge 0-1", {0, 1, 2, 1, 0, 3}, 0, 0},
        {"three fins on edge 0-1", {0, 1, 2, 1, 0, 3, 0, 1, 4}, 1, 0},
        {"four fins on edge 0-1, either direction", {0, 1, 2, 1, 0, 3, 0, 1, 4, 1, 0, 5}, 2, 0},
        {"three fins on each of two edges", {0, 1, 2, 1, 0, 3, 0, 1, 4, 5, 6, 7, 6, 5, 8, 5, 6, 9}, 2, 0},
        {"sent twice", {0, 1, 2, 0, 1, 2}, 0, 1},
        {"sent again from another corner", {0, 1, 2, 1, 2, 0}, 0, 1},
        {"sent three times: three triangles on each edge", {0, 1, 2, 2, 0, 1, 0, 1, 2}, 3, 2},
        {"the reversed triangle is another one", {0, 1, 2, 0, 2, 1}, 0, 0},
        {"wound against its neighbour: edge 0-1 twice one way", {0, 1, 2, 0, 1, 3}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Listened run = strip_and_listen(c.list);
        std::vector<std::string> expected = repeated(k_edge, c.edge_warnings);
        const auto duplicates = repeated(k_duplicate, c.duplicate_warnings);
        // Order counts in the comparison. A triangle sent three times puts three triangles on each
        // of its three edges, one beyond the second, so three edge lines come first, then two
        // duplicate lines for the second and third copies.
        expected.insert(expected.end(), duplicates.begin(), duplicates.end());
        EXPECT_EQ(run.output, expected);
        EXPECT_EQ(run.drawn, triangles_of_list(c.list)); // stripped all the same
    }
}

TEST(StripWarnings, EdgeWarningsComeBeforeDuplicateWarnings)
{
    // The same triangle twice beside a neighbour: its edge 0-1 then holds three triangles.
    const Listened run = strip_and_listen({0, 1, 2, 1, 0, 3, 0, 1, 2});
    EXPECT_EQ(run.output, (std::vector<std::string>{k_edge, k_duplicate}));
}

TEST(StripWarnings, ManifoldMeshIsQuiet)
{
    // Inner grid edges hold two triangles and border edges one, so neither warning has a cause.
    EXPECT_TRUE(strip_and_listen(grid_mesh(40, 30)).output.empty());
}
