#pragma once
// What --max-vertices and --simplify ask of every skinned mesh presented (meshsimplify.h), and
// what was done to each: for the import report's notes (quorv info, export --verbose) and the
// rigid-skinning report.
#include <cstddef>
#include <string>

struct SimplifyTarget
{
    size_t max_vertices = 0; // --max-vertices N (3 to 65,536); 0: not asked
    double ratio = 0;        // --simplify RATIO, in (0, 1]; 0: not asked
    bool asked() const { return max_vertices > 0 || ratio > 0; }
    // The count a mesh of `before` vertices (after texture splitting) is brought to: N, or
    // RATIO of `before` rounded down (3 at the least, a triangle).
    size_t count_for(size_t before) const;
    // "--max-vertices 60000" or "--simplify 0.5", as the user gave it.
    std::string option_text() const;
};

// One mesh's simplification.
struct SimplifiedMesh
{
    std::string node;
    std::string option; // SimplifyTarget::option_text()
    size_t target = 0;
    size_t before = 0; // vertices after texture splitting
    size_t after = 0;
    bool changed = false; // false: already at or under the target, left as it was
    double error = 0;     // the largest distance from the original surface (meshsimplify.h)
    double height = 0;    // the mesh's extent along Z at rest, before simplifying
    double error_share() const { return height > 0 ? error / height : 0; }
};

// "Body: simplified from 130000 to 59996 vertices after texture splitting (--max-vertices
// 60000): the largest distance from the original surface 0.0012 (0.067% of the height);
// normals carried", or the note of a mesh left alone.
std::string simplified_note(const SimplifiedMesh& mesh);

// The refusal of a target the locked borders cannot reach: "NODE: --max-vertices 100: the
// simplifier reaches 3016 vertices after texture splitting at the fewest, not the 100 asked for
// (...)".
std::string unreachable_target_text(const std::string& node, const std::string& option, size_t reached,
                                    size_t target);

// The way under the limit for a mesh of `count` vertices after texture splitting, for the
// refusals: "--max-vertices 65536 (or --simplify 0.94) simplifies it under the limit".
std::string under_limit_hint(size_t count);

// A number as a person reads it: up to 4 significant digits.
std::string short_number(double value);
