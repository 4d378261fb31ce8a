/*
 * Works out how many vertices a skinned mesh is to be brought to, and words the outcome for
 * reports and refusals. SimplifyTarget turns whichever option was given into one count and one
 * option string; that string is carried in SimplifiedMesh to simplified_note, or handed to
 * unreachable_target_text. No mesh is changed here and no state is kept.
 */
#include "host/import/description/simplifytarget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

size_t SimplifyTarget::count_for(size_t before) const
{
    // An absolute count wins when both options are set, and it is not compared with `before`.
    if (max_vertices > 0)
        return max_vertices;
    // Half of 7 vertices is 3.5, so 3; a tenth of 20 is 2, raised to 3.
    return std::max<size_t>(3, size_t(std::floor(ratio * double(before))));
}

std::string SimplifyTarget::option_text() const
{
    if (max_vertices > 0)
        return "--max-vertices " + std::to_string(max_vertices);
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", ratio);
    return std::string("--simplify ") + text;
}

std::string short_number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value == 0 ? 0.0 : value); // no "-0"
    return text;
}

std::string simplified_note(const SimplifiedMesh& mesh)
{
    if (!mesh.changed)
        return mesh.node + ": " + std::to_string(mesh.before) +
               " vertices after texture splitting, at or under the " + std::to_string(mesh.target) +
               " asked for (" + mesh.option + "): left as it is";
    return mesh.node + ": simplified from " + std::to_string(mesh.before) + " to " +
           std::to_string(mesh.after) + " vertices after texture splitting (" + mesh.option +
           "): the largest distance from the original surface " + short_number(mesh.error) + " (" +
           short_number(100.0 * mesh.error_share()) + "% of the height); normals carried from the original";
}

std::string unreachable_target_text(const std::string& node, const std::string& option, size_t reached,
                                    size_t target)
{
    return node + ": " + option + ": the simplifier reaches " + std::to_string(reached) +
           " vertices after texture splitting at the fewest, not the " + std::to_string(target) +
           " asked for (the borders between bones and between materials are kept, and the triangles "
           "spanning bones); ask for " +
           std::to_string(reached) + " or more";
}

std::string under_limit_hint(size_t count)
{
    // The largest share in hundredths that lands at or under the limit.
    const double share = count > 0 ? std::floor(100.0 * 65536.0 / double(count)) / 100.0 : 1.0;
    // 70000 vertices give 6553600 / 70000 = 93.6, so 0.93, which leaves 65100. The clamp keeps the
    // share inside what --simplify accepts: 50000 vertices give 1.31, shown as 1.
    return "--max-vertices 65536 (or --simplify " + short_number(std::clamp(share, 0.01, 1.0)) +
           ") simplifies it under the limit";
}
