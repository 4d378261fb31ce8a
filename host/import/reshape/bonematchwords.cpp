/*
 * Turns the counts and lists of a finished bone match into text for the user, or into a SceneError
 * when the match is refused. judge_bone_match writes the notes first, then builds one sentence for
 * missing bones and one for extra motion. Those two strings also steer what follows: an empty one
 * means no difference of that kind. The refusals come before the warnings, so a caller gets either
 * the complete words or an exception. The helpers above it only format.
 */
#include "host/import/reshape/bonematchwords.h"

#include "host/import/description/sceneerror.h"

namespace
{

// A list of names short enough for one message line.
std::string listed(const std::vector<std::string>& names)
{
    // Ten names, for example, give the first eight and then " and 2 more".
    constexpr size_t shown = 8;
    std::string text;
    for (size_t i = 0; i < names.size() && i < shown; ++i)
        text += (i ? ", " : "") + (names[i].empty() ? std::string("(unnamed)") : names[i]);
    if (names.size() > shown)
        text += " and " + std::to_string(names.size() - shown) + " more";
    return text;
}

// Only exactly one takes the singular, so zero reads "0 bones".
std::string counted(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The rules beyond the plain name that matched any bone, as " (2 without a namespace, 1 by --bone-map)".
std::string rules_used(const BoneMatch& match)
{
    // Only nodes flagged as bones are counted, though the match also sets rules for other nodes.
    // Plain name matches and scene nodes go unmentioned.
    size_t by_namespace = 0, by_prefix = 0, by_map = 0;
    for (size_t n = 0; n < match.rule.size(); ++n)
        if (match.bone[n])
        {
            by_namespace += match.rule[n] == NameRule::namespace_removed;
            by_prefix += match.rule[n] == NameRule::prefix_removed;
            by_map += match.rule[n] == NameRule::bone_map;
        }
    std::string text;
    auto add = [&](size_t count, const std::string& words)
    {
        // The first rule with a count opens the bracket and later ones follow a comma. The closing
        // bracket is added at the end only if something was written, so a match by plain names
        // alone adds nothing to the note.
        if (count)
            text += (text.empty() ? " (" : ", ") + std::to_string(count) + " " + words;
    };
    add(by_namespace, "without a namespace");
    add(by_prefix, "without a shared prefix");
    add(by_map, "by --bone-map");
    return text.empty() ? text : text + ")";
}

std::string rule_words(NameRule rule)
{
    switch (rule)
    {
    case NameRule::same:
        return "by its name";
    case NameRule::namespace_removed:
        return "without the namespace";
    case NameRule::prefix_removed:
        return "without the shared prefix";
    case NameRule::bone_map:
        return "by --bone-map";
    // Covers none and scene, which need no words here: the caller handles scene nodes and
    // unmatched bones before it asks.
    default:
        return "";
    }
}

std::vector<std::string> each_bone_notes(const BoneMatch& match, const source::Description& character,
                                         const source::Description& motion)
{
    std::vector<std::string> notes;
    for (size_t n = 0; n < character.nodes.size(); ++n)
    {
        if (!match.bone[n])
            continue;
        const std::string bone = "bone " + character.nodes[n].name + ": ";
        // This test must come before the one for a missing motion node: a scene node has the index
        // -1 too, yet it counts as matched and would otherwise be reported as kept at bind.
        if (match.rule[n] == NameRule::scene)
            notes.push_back(bone + "stands for the scene (a name the reader made up: the node has none)");
        else if (match.motion_node[n] < 0)
            notes.push_back(bone + "not matched, kept at bind");
        else
            notes.push_back(bone + motion.nodes[size_t(match.motion_node[n])].name + " (" +
                            rule_words(match.rule[n]) + ")");
    }
    return notes;
}

} // namespace

BoneMatchWords judge_bone_match(const BoneMatch& match, const source::Description& character,
                                const source::Description& motion, bool strict_bones, bool each_bone)
{
    BoneMatchWords words;
    // Each bone is counted as matched or listed as missing, never both, so the sum is the total
    // over all the character's skeletons, including those the motion does not reach.
    const size_t bones = match.matched_bones + match.missing.size();
    words.notes.push_back("on " + character.path + "'s skeleton: " + std::to_string(match.matched_bones) +
                          " of " + counted(bones, "bone", "bones") + " matched by name" + rules_used(match));
    if (each_bone)
    {
        const std::vector<std::string> lines = each_bone_notes(match, character, motion);
        words.notes.insert(words.notes.end(), lines.begin(), lines.end());
    }

    std::string missing, extra;
    if (!match.missing.empty())
        missing = counted(match.missing.size(), "bone", "bones") + " of " + character.path +
                  "'s skeleton not found by name along the path from its root: " + listed(match.missing);
    if (!match.extra.empty())
        extra = counted(match.extra.size(), "animated node", "animated nodes") +
                " with no node of the same name path in " + character.path + ": " + listed(match.extra);
    // Strict mode is tested first, so with it a poor match is reported with its full differences
    // rather than as fewer than half. The separator appears only when both sentences are there.
    if (strict_bones && !(missing.empty() && extra.empty()))
        throw SceneError(motion.path + ": " + missing + (missing.empty() || extra.empty() ? "" : "; ") +
                         extra +
                         " (--strict-bones refuses any difference; without it missing bones are kept at bind "
                         "and extra motion is left out)");
    // Doubling the matched count avoids the rounding of a division: 4 of 9 gives 8 < 9 and is
    // refused, while 5 of 10 gives 10 < 10 and passes. The total is the reached bones, so a
    // skeleton the motion lacks altogether does not count against it.
    if (2 * match.matched_bones < match.reached_bones)
        throw SceneError(motion.path + ": only " + std::to_string(match.matched_bones) + " of " +
                         counted(match.reached_bones, "bone", "bones") + " of " + character.path +
                         "'s skeleton found by name, fewer than half: the motion looks made for another "
                         "skeleton (not found: " +
                         listed(match.missing) + "); --bone-map pairs names that differ");
    if (!missing.empty())
        words.warnings.push_back(missing + ": kept at bind");
    if (!extra.empty())
        words.warnings.push_back(extra + ": motion left out");
    return words;
}
