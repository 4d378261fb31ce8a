// The text of `quorv info`: the verdict first, so a user reading a long report sees at once
// what will be written and what will not; then aligned tables; the node tree last.
#include "host/tools/sceneinfo.h"

#include "host/import/present/cliplength.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// The tree shows this many levels under the roots unless the whole tree is asked for; a
// 150-joint skeleton is mostly fingers and toes below that.
constexpr int kTreeDepth = 6;

// The format must take exactly one double. sizes_table passes heights through here too, with
// "%.4g". Text beyond 31 characters is cut off by snprintf, not written past the buffer.
std::string seconds_text(double seconds, const char* format = "%g")
{
    char text[32];
    std::snprintf(text, sizeof text, format, seconds);
    return text;
}

// Only 1 takes the singular, so zero reads "0 vertices".
std::string count(size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Columns as wide as their widest cell, counted in characters, not bytes (names are often
// not ASCII): text left-aligned, numbers right-aligned.
class Table
{
public:
    // The header is row 0, so it counts towards the column widths and is aligned like the cells
    // below it.
    explicit Table(std::vector<std::string> header) : rows_{std::move(header)} {}
    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
    // Two passes: the first finds each column's width over all rows, the second pads and joins. A
    // column past the end of numeric is left-aligned.
    std::string text(const std::vector<bool>& numeric) const
    {
        std::vector<size_t> width;
        for (const auto& row : rows_)
            for (size_t c = 0; c < row.size(); ++c)
            {
                // Rows may differ in length, so width grows to the longest row seen so far, and a
                // new column starts at 0.
                width.resize(std::max(width.size(), row.size()), 0);
                width[c] = std::max(width[c], characters(row[c]));
            }
        std::string out;
        for (const auto& row : rows_)
        {
            std::string line = "  ";
            for (size_t c = 0; c < row.size(); ++c)
            {
                // The unsigned subtraction can't wrap, because the first pass made width[c] at
                // least as large as this cell. A 5-character cell in a column of 8 gets 3 spaces.
                const std::string pad(width[c] - characters(row[c]), ' ');
                const bool right = c < numeric.size() && numeric[c];
                line += (c ? "  " : "") + (right ? pad + row[c] : row[c] + pad);
            }
            // A left-aligned or empty last cell leaves padding at the end of the line, as for
            // clips whose "exported" cell is blank.
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            out += line + "\n";
        }
        return out;
    }

private:
    // Counts UTF-8 code points by skipping continuation bytes, which have the form 10xxxxxx. "é"
    // is C3 A9: C3 counts, A9 doesn't, so the result is 1.
    static size_t characters(const std::string& s)
    {
        return size_t(std::count_if(s.begin(), s.end(),
                                    [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    }
    std::vector<std::vector<std::string>> rows_;
};

// A single number when every bone has the same key count, otherwise a span such as "2 to 31". A
// mesh without bones holds 0 and 0 and gives "0".
std::string keys_text(const SkinnedMeshSummary& mesh)
{
    if (mesh.keys_low == mesh.keys_high)
        return std::to_string(mesh.keys_high);
    return std::to_string(mesh.keys_low) + " to " + std::to_string(mesh.keys_high);
}

// Several skeletons are written as a file pair each; one skeleton keeps the name asked for.
std::string skeletons_line(const std::vector<SkeletonSummary>& skeletons)
{
    std::string text = "export: " + std::to_string(skeletons.size()) + " skeletons, a file pair each:";
    for (size_t k = 0; k < skeletons.size(); ++k)
    {
        text += std::string(k ? "," : "") + " " + skeletons[k].root;
        std::string files;
        for (const std::string& file : skeletons[k].files)
            files += (files.empty() ? "" : ", ") + file;
        // The file list may still be empty here, and then the root's name stands alone without
        // empty parentheses.
        if (!files.empty())
            text += " (" + files + ")";
    }
    return text + "\n";
}

std::string verdict(const std::string& path, const SceneSummary& s)
{
    std::string text = path + "\n";
    // Counts the meshes that aren't refused. The clip lines below depend on it: when every mesh is
    // refused, nothing is said about a clip.
    size_t exported = 0;
    for (const SkinnedMeshSummary& mesh : s.meshes)
    {
        if (!mesh.refused.empty())
        {
            text += "export: refused: " + mesh.node + ": " + mesh.refused + "\n";
            continue;
        }
        ++exported;
        text +=
            "export: " + mesh.node + " (mesh and animation): " + count(mesh.vertices, "vertex", "vertices") +
            " (" + std::to_string(mesh.split_vertices) + " after texture splitting), " +
            count(mesh.triangles, "triangle", "triangles") + ", " + count(mesh.bones, "bone", "bones") + "\n";
    }
    // This narrower case has to be tested before the plain "no skinned mesh" one, since both have
    // an empty mesh list.
    if (s.meshes.empty() && s.no_mesh && !s.clips.empty())
        text += "export: refused: the scene has no mesh; it holds " +
                motion_file_contents(s.nodes.size(), s.clips.size()) +
                ", a motion file for --skeleton CHARACTER\n";
    else if (s.meshes.empty())
        text += "export: refused: the scene has no skinned mesh\n";
    if (s.skeletons.size() > 1)
        text += skeletons_line(s.skeletons);
    // The sign is tested before the cast to size_t. An index outside the clip list is treated like
    // -1 and ends in the "no clip" line.
    if (exported && s.chosen_clip >= 0 && size_t(s.chosen_clip) < s.clips.size())
    {
        // The scene's range is the exported one, on the grid already.
        const ClipSummary& clip = s.clips[size_t(s.chosen_clip)];
        // The ends are ticks divided into doubles, so the product can fall just short of a whole
        // number; rounding keeps the step that truncation would lose. A range of 0 to 1.5 s gives
        // 45.
        const long long steps = std::llround((s.range_end - s.range_start) * 30.0);
        text += "export: clip " + std::to_string(s.chosen_clip) + " '" + clip.name +
                "': " + source_length_text(clip.seconds) + ", exported as " + exported_range_text(steps);
        if (s.clips.size() > 1)
            text += "; " + count(s.clips.size() - 1, "other clip", "other clips") +
                    " (--clip NAME|INDEX, or --clip all)";
        text += "\n";
    }
    else if (exported)
        text += "export: no clip: the animation file holds the rest pose\n";
    for (const std::string& warning : s.warnings)
        text += "warning: " + warning + "\n";
    return text;
}

std::string meshes_table(const SceneSummary& s)
{
    Table table({"node", "vertices", "split", "triangles", "bones", "materials", "keys per bone"});
    for (const SkinnedMeshSummary& m : s.meshes)
        table.add({m.node, std::to_string(m.vertices), std::to_string(m.split_vertices),
                   std::to_string(m.triangles), std::to_string(m.bones), std::to_string(m.materials),
                   keys_text(m)});
    // The flags follow the header's order, so a column added there needs its flag here. Without
    // meshes, the heading and the header row are still printed.
    return "skinned meshes (" + std::to_string(s.meshes.size()) + ")\n" +
           table.text({false, true, true, true, true, true, true});
}

std::string point_text(const Point3& p)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.4g, %.4g, %.4g)", p.x, p.y, p.z);
    return text;
}

// Each mesh's size where the importer placed it, so that a character 100 times too large or
// too small shows before an export.
std::string sizes_table(const SceneSummary& s)
{
    Table table({"node", "height", "from", "to"});
    size_t rows = 0;
    for (const SkinnedMeshSummary& m : s.meshes)
        if (m.has_bounds)
        {
            table.add({m.node, seconds_text(m.height(), "%.4g"), point_text(m.low), point_text(m.high)});
            ++rows;
        }
    // With no bounded mesh the whole section disappears, including its leading blank line. That's
    // why the newline is added here and not by describe_summary.
    if (!rows)
        return "";
    const std::string unit = s.length_unit.empty() ? "as the scene gives them" : s.length_unit;
    return "\nsize at rest, Z up (" + unit + ")\n" + table.text({false, true, false, false});
}

std::string clips_table(const SceneSummary& s)
{
    Table table({"#", "name", "seconds", "steps", "from", "to", "source keys", "nodes", ""});
    for (size_t i = 0; i < s.clips.size(); ++i)
    {
        const ClipSummary& clip = s.clips[i];
        // Steps here come from the clip's own length, while the verdict's come from the scene's
        // range. A chosen_clip of -1 matches no row, so none is marked.
        table.add({std::to_string(i), clip.name, seconds_text(clip.seconds, "%.3f"),
                   std::to_string(exported_steps(clip.seconds)), seconds_text(clip.start, "%.3f"),
                   seconds_text(clip.end, "%.3f"), std::to_string(clip.source_keys),
                   std::to_string(clip.channels), int(i) == s.chosen_clip ? "exported" : ""});
    }
    // From and to are on the file's own clock; an export's time 0 is the clip's start. The
    // engine's lengths depend on the keys written, so they are read from the written file.
    return "clips (" + std::to_string(s.clips.size()) +
           "; seconds in the source, steps of 1/30 s exported, from and to in seconds of the file's clock; "
           "the engine's lengths: quorv inspect on the written .vna)\n" +
           table.text({true, false, true, true, true, true, true, true, false});
}

// The text begins with a space so that the caller can append it directly to the node's name.
const char* kind_text(NodeSummary::Kind kind)
{
    switch (kind)
    {
    case NodeSummary::Kind::bone:
        return " (bone)";
    case NodeSummary::Kind::skinned_mesh:
        return " (skinned mesh)";
    case NodeSummary::Kind::plain:
        break;
    }
    return "";
}

// Turns the parent indices into child lists, then walks them with an explicit stack, so a very
// deep skeleton doesn't use up the call stack.
std::string tree(const SceneSummary& s, bool full)
{
    const size_t count_nodes = s.nodes.size();
    std::vector<std::vector<int>> children(count_nodes);
    std::vector<int> roots;
    for (size_t i = 0; i < count_nodes; ++i)
        (s.nodes[i].parent < 0 ? roots : children[size_t(s.nodes[i].parent)]).push_back(int(i));
    // Descendant counts, children after parents in the list: one backward pass.
    std::vector<size_t> below(count_nodes, 0);
    // Going backward, below[i] is complete before it is added to its parent. In a chain 0, 1, 2,
    // node 2 makes below[1] 1, then node 1 makes below[0] 2. Testing before decrementing ends the
    // unsigned loop after index 0.
    for (size_t i = count_nodes; i-- > 0;)
        if (s.nodes[i].parent >= 0)
            below[size_t(s.nodes[i].parent)] += below[i] + 1;

    std::string text = "nodes (" + std::to_string(count_nodes) + ")\n";
    struct Pending
    {
        int node;
        int depth;
        std::string prefix; // the connectors of the ancestors
        bool last;
    };
    std::vector<Pending> pending;
    // Pushed in reverse, so the first root is popped first. Roots draw no connector, so their last
    // flag has no effect.
    for (size_t r = roots.size(); r-- > 0;)
        pending.push_back({roots[r], 0, "  ", true});
    while (!pending.empty())
    {
        // A copy, because pop_back destroys the element and the pushes below may reallocate the
        // vector.
        const Pending p = pending.back();
        pending.pop_back();
        const NodeSummary& node = s.nodes[size_t(p.node)];
        const std::string branch = p.depth == 0 ? "" : (p.last ? "└─ " : "├─ ");
        text += p.prefix + branch + node.name + kind_text(node.kind) + "\n";
        // Under a last child the column stays blank; under any other the bar runs on to the next
        // sibling. A root adds nothing.
        const std::string inner = p.prefix + (p.depth == 0 ? "" : (p.last ? "   " : "│  "));
        const std::vector<int>& kids = children[size_t(p.node)];
        if (kids.empty())
            continue;
        // Depths 0 to 6 are printed. A leaf at depth 6 has already been passed over above, so the
        // summary line appears only where something is hidden, and it counts all descendants, not
        // just the children.
        if (!full && p.depth + 1 > kTreeDepth)
        {
            text += inner + "└─ … " + count(below[size_t(p.node)], "node", "nodes") +
                    " below (--tree shows them)\n";
            continue;
        }
        // The last child is pushed first and popped last, which keeps siblings in list order and
        // each subtree directly under its node.
        for (size_t k = kids.size(); k-- > 0;)
            pending.push_back({kids[k], p.depth + 1, inner, k + 1 == kids.size()});
    }
    return text;
}

} // namespace

// The verdict carries the warnings, so a brief view still shows them.
std::string describe_summary(const std::string& path, const SceneSummary& s, const InfoView& view)
{
    std::string text = verdict(path, s);
    if (view.brief)
        return text;
    text += "\n" + meshes_table(s);
    text += sizes_table(s);
    text += "\n" + clips_table(s);
    if (!s.notes.empty())
    {
        text += "\nnotes\n";
        for (const std::string& note : s.notes)
            text += "  " + note + "\n";
    }
    text += "\n" + tree(s, view.full_tree);
    return text;
}
