/*
 * Turns a scene description into a host Scene and fills the report along the way. The public
 * overloads settle which description is presented, the caller's or a reshaped copy, and hand it to
 * present_in_unit, which runs the stages in order: checks and choices, node table, skin plans,
 * host nodes, skins, keys, report clean-up. Plans, table, parent and pinned all refer to nodes by
 * the same table index. Table and plans are settled before the host nodes are made, since later
 * stages read the host nodes by those indices.
 */
#include "host/import/present/importscene.h"

#include "host/import/description/descriptionnumbers.h"
#include "host/import/description/sceneerror.h"
#include "host/import/present/importanim.h"
#include "host/import/present/importaxes.h"
#include "host/import/present/importnodes.h"
#include "host/import/present/importskin.h"
#include "host/import/present/keyerror.h"
#include "host/import/present/meshname.h"
#include "host/import/present/reportlines.h"
#include "host/import/present/skeletons.h"
#include "host/import/present/skinbinds.h"
#include "host/import/present/skinmerge.h"
#include "host/import/present/weldrecord.h"
#include "host/import/reshape/clipselect.h"
#include "host/import/reshape/importunits.h"
#include "host/import/reshape/props.h"

#include <memory>

namespace
{

// Adds exactly one line to the report whichever way it goes. keep_axes is tested before the
// source's up axis, so it also silences the warning about an up axis that is neither Y nor Z.
AxisConversion choose_axes(const source::Description& description, const ImportOptions& options,
                           ImportReport& report)
{
    const bool turn = !options.keep_axes && description.up == source::Up::y;
    if (turn)
        report.notes.push_back("converted Y up to Z up: (x, y, z) becomes (x, -z, y)");
    else if (options.keep_axes)
        report.notes.push_back("axes kept as stored (--keep-axes)");
    else if (description.up == source::Up::z)
        report.notes.push_back("the source is Z up already: axes kept");
    else
        report.warnings.push_back("the source's up axis is neither +Y nor +Z: axes kept as stored");
    return AxisConversion(turn);
}

// Scale matters on the skeletons (every node holding a joint) and the nodes holding skinned
// meshes; a scene without skins reports on every node.
void report_scales(const NodeTable& table, const std::vector<SkinPlan>& plans,
                   const std::vector<bool>& pinned, ImportReport& report)
{
    // Starts all true when there are no plans, all false otherwise; the loop below then marks the
    // nodes that matter.
    std::vector<bool> relevant(table.nodes().size(), plans.empty());
    for (const SkinPlan& whole : plans)
    {
        // The nodes of meshes merged into another's hold no mesh: their scale plays no part.
        relevant[size_t(whole.source)] = true;
        for (const SkinPlan* plan : plan_parts(whole))
            for (int joint : plan->joints)
                for (int n = joint; n >= 0; n = table.nodes()[size_t(n)].parent)
                    relevant[size_t(n)] = true;
    }
    // table.report_scales reads relevant and pinned by table index, so both must be as long as the
    // table, holders included.
    table.report_scales(relevant, pinned, report);
}

void report_unskinned(const source::Description& description, const ImportOptions& options,
                      ImportReport& report)
{
    report.no_mesh = description.meshes.empty();
    if (description.skins.empty())
        report.warnings.push_back(description.meshes.empty() ? "the scene has no mesh"
                                                             : "the scene has meshes but no skin");
    // Every mesh that is not exported is named, so nothing is lost without a word; a prop
    // left out because the user asked is a note, not a fault of the scene.
    const std::vector<bool> props = options.props ? std::vector<bool>() : prop_nodes(description);
    for (size_t n = 0; n < description.nodes.size(); ++n)
    {
        const source::Node& node = description.nodes[n];
        if (node.mesh < 0 || node.skin >= 0)
            continue;
        // props is filled only when props are left out. Otherwise it is empty, so the emptiness
        // test must come before props[n], and each unskinned mesh goes to the warning.
        if (!props.empty() && props[n])
            report.notes.push_back(node.name + ": left out (--no-props)");
        else
            report.warnings.push_back(node.name +
                                      ": a mesh without a skin is not exported (only skinned meshes are: "
                                      "bind it to the skeleton in the modelling program)");
    }
}

// The plans of the skeleton asked for (all of them for -1), and every skeleton's name in the
// report.
std::vector<SkinPlan> choose_skeleton(const source::Description& description, const NodeTable& table,
                                      const ImportOptions& options, ImportReport& report)
{
    std::vector<SkinPlan> plans = plan_skins(description, table, options.join_nested_skins, report);
    const std::vector<Skeleton> skeletons = group_skeletons(plans, table);
    // Filled before the choice is checked, so the report holds the full list even when the chosen
    // index is refused below.
    for (const Skeleton& skeleton : skeletons)
        report.skeletons.push_back(skeleton.name);
    const int chosen = options.skeleton;
    if (chosen < 0)
        return plans;
    // Indices count from 0: with two skeletons 0 and 1 are accepted, and 2 throws.
    if (size_t(chosen) >= skeletons.size())
        throw SceneError(description.path + ": no skeleton " + std::to_string(chosen) + " (the scene has " +
                         std::to_string(skeletons.size()) + ")");
    std::vector<SkinPlan> kept;
    // A skeleton lists its plans as positions in the vector, so plans must keep its order from
    // group_skeletons up to here. The chosen plans are moved out and the others are dropped with
    // the local vector.
    for (size_t p : skeletons[size_t(chosen)].plans)
        kept.push_back(std::move(plans[p]));
    return kept;
}

// description is the one presented; scaled is the shared owner of that same object, or null when
// the caller's own description is presented unchanged. A null scaled leaves the source record
// without a description.
std::unique_ptr<Scene> present_in_unit(const source::Description& description,
                                       std::shared_ptr<const source::Description> scaled,
                                       const ImportOptions& options, ImportReport& report)
{
    // Comes first so that the numbers are checked before any transform is computed from them.
    check_description_numbers(description);
    // A negative clip means that none is chosen; key reduction is then skipped.
    const int clip = choose_clip(description, options.clip);
    const AxisConversion axes = choose_axes(description, options, report);
    if (const std::string note = units_note(description, options); !note.empty())
        report.notes.push_back(note);
    report.length_unit = options.units;
    if (options.record_source)
    {
        report.source = std::make_shared<SourceRecord>();
        report.source->turned = axes.turns();
        report.source->clip = clip;
        report.source->description = std::move(scaled);
    }
    report.notes.insert(report.notes.end(), description.notes.begin(), description.notes.end());
    // A reader names a clip's fault first ("clip 'Walk' gives no time unit").
    for (const std::string& warning : description.warnings)
        (warning.rfind("clip '", 0) == 0 ? report.clip_warnings : report.warnings).push_back(warning);
    report.dropped.textures = description.dropped.textures;
    report.dropped.morph_targets = description.dropped.morph_targets;
    report.dropped.weight_curves = description.dropped.weight_curves;

    NodeTable table(description, axes);
    std::vector<SkinPlan> plans = choose_skeleton(description, table, options, report);
    // Merging works on whole plans and so precedes place_skins, which settles the node and parent
    // that the loops below read.
    if (options.merge_meshes)
        plans = merge_by_skeleton(description, std::move(plans), table, report.merged, report);
    place_skins(plans, table, report);
    // Has to precede create_host_nodes, which passes the name to the scene; a later rename would
    // change the table alone.
    for (const SkinPlan& plan : plans)
        table.rename(plan.node, character_mesh_name(description, plan));
    // Sized after place_skins, because a holder added to the table needs its own element in both
    // vectors. Entries start with their source parent, and the plans then override the mesh nodes.
    std::vector<int> parent(table.nodes().size(), -1);
    std::vector<bool> pinned(table.nodes().size(), false);
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = table.nodes()[i].parent;
    for (const SkinPlan& plan : plans)
    {
        parent[size_t(plan.node)] = plan.parent;
        pinned[size_t(plan.node)] = true;
    }
    report_scales(table, plans, pinned, report);

    auto scene = std::make_unique<Scene>();
    const HostNodes host = create_host_nodes(table, parent, pinned, *scene);
    // Settled before the skins because build_skin takes it too, though the keys themselves are
    // reduced only after import_clip has run.
    const bool reduce = reduces_keys(options) && clip >= 0;
    std::vector<std::vector<int>> mesh_bones;
    // One result is pushed per plan, so mesh_bones[i] belongs to plans[i]. The host nodes must
    // exist by now, since the skins are built against them.
    for (const SkinPlan& plan : plans)
        mesh_bones.push_back(build_skin(description, plan, table, host, axes, options.stand_in_mesh,
                                        options.simplify, *scene, report, reduce, options.reach_memo.get()));
    report_unskinned(description, options, report);

    describe_clips(description, clip, report);
    import_clip(description, clip, table, host, mesh_bones, axes, options, *scene, report);
    // Works on the finished scene, so it must follow import_clip, which sets the keys.
    if (reduce)
        reduce_clip_keys(options, *scene, report);
    // Left to the end because the stages above add to these lists; a line added later would miss
    // the merging.
    merge_report_lines(report.notes);
    merge_report_lines(report.warnings);
    merge_report_lines(report.clip_warnings);
    return scene;
}

} // namespace

// Reshapes the description itself, then goes on as the overload below. presented_description fills
// notes, which is why they are moved only after that call.
std::unique_ptr<Scene> present_scene(const source::Description& description, const ImportOptions& options,
                                     ImportReport& report)
{
    std::vector<std::string> notes;
    const std::shared_ptr<source::Description> presented = presented_description(description, options, notes);
    return present_scene(description, Reshaped{presented, std::move(notes)}, options, report);
}

// For a caller that already has the reshaped description. Its notes go into the report ahead of
// those of the presentation, and a null reshaped.description means that description is presented
// as it is.
std::unique_ptr<Scene> present_scene(const source::Description& description, const Reshaped& reshaped,
                                     const ImportOptions& options, ImportReport& report)
{
    report.notes.insert(report.notes.end(), reshaped.notes.begin(), reshaped.notes.end());
    // Every format in one length unit: the description scaled once, and presented as any
    // other; the kept source (for the rigid-skinning report) is the scaled one, so that
    // both sides of a comparison speak the same unit.
    if (!reshaped.description)
        return present_in_unit(description, nullptr, options, report);
    // The same object is passed twice: by reference to be read, and as a shared pointer so that
    // the source record can keep it after this call. The reference stays good throughout because
    // reshaped holds its own share.
    return present_in_unit(*reshaped.description, reshaped.description, options, report);
}
