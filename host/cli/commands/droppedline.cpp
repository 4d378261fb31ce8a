/*
 * Gathers what the exports of a run leave out and words it as one warning. The export loop merges
 * each presentation's losses into a single DroppedContent through add_dropped; after the loop,
 * dropped_line turns that total into text, printed only when not empty.
 */
#include "host/cli/commands/droppedline.h"

#include <algorithm>
#include <vector>

namespace
{

std::string counted(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

void add_dropped(DroppedContent& into, const DroppedContent& more)
{
    // Assigned, not summed: three exports of a scene with 2 textures still say 2.
    into.textures = more.textures;
    into.morph_targets = more.morph_targets;
    into.weight_curves = more.weight_curves;
    // Names join without duplicates, in order of first appearance: {a, b} then {b, c} gives a, b,
    // c, told as 3 nodes.
    for (const std::string& node : more.scaled_nodes)
        if (std::find(into.scaled_nodes.begin(), into.scaled_nodes.end(), node) == into.scaled_nodes.end())
            into.scaled_nodes.push_back(node);
    for (const std::string& clip : more.still_clips)
        if (std::find(into.still_clips.begin(), into.still_clips.end(), clip) == into.still_clips.end())
            into.still_clips.push_back(clip);
}

std::string dropped_line(const DroppedContent& dropped, bool animation)
{
    std::vector<std::string> kinds;
    if (dropped.textures)
        kinds.push_back(counted(dropped.textures, "texture", "textures"));
    // With morph targets, their weight curves are an aside, even for a mesh export; without, they
    // are a kind of their own, for an animation only.
    if (dropped.morph_targets)
        kinds.push_back(counted(dropped.morph_targets, "morph target", "morph targets") +
                        (dropped.weight_curves ? " (and their weight animation)" : ""));
    else if (dropped.weight_curves && animation)
        kinds.push_back(counted(dropped.weight_curves, "morph target weight animation",
                                "morph target weight animations"));
    if (animation && !dropped.scaled_nodes.empty())
        kinds.push_back("the animated scale of " + counted(dropped.scaled_nodes.size(), "node", "nodes"));
    if (animation && !dropped.still_clips.empty())
    {
        std::string clips;
        for (const std::string& clip : dropped.still_clips)
            clips += (clips.empty() ? "'" : ", '") + clip + "'";
        kinds.push_back((dropped.still_clips.size() == 1 ? "the motion of clip " : "the motion of clips ") +
                        clips +
                        (dropped.still_clips.size() == 1 ? " (it exports as a still pose)"
                                                         : " (they export as still poses)"));
    }
    std::string line;
    // The first kind finds the line empty and brings the prefix; with no kinds the result stays
    // "".
    for (const std::string& kind : kinds)
        line += (line.empty() ? "not exported: " : ", ") + kind;
    return line;
}
