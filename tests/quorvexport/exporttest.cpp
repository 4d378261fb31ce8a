/*
 * Implements the helpers that stand between the tests and the exporter's global hooks.
 * DebugCapture and ScriptedUser install callbacks when built and clear them when destroyed, so
 * their scope decides how long an export is observed or answered. The remaining functions load
 * scenes, build a skinned node and turn a stream into comparable bytes.
 */
#include "exporttest.h"

#include "basic/chunkstream.h"
#include "platform/debugoutput.h"
#include "quorvexport/exportmesh.h"
#include "quorvexport/exportoptions.h"
#include "quorvexport/quorvexport.h"

#include <gtest/gtest.h>

namespace export_test
{

std::string bytes_of(const ChunkStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.data()), size_t(stream.size()));
}

std::string mesh_file_of(ExportMesh& mesh, uint8_t strips)
{
    ChunkStream stream;
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so can't be
    // used in a function that returns a string.
    EXPECT_EQ(stream.open(1024, 1024), 0);
    stream.chunk_begin(0);
    EXPECT_EQ(mesh.write_mesh(stream, strips), 0);
    stream.chunk_end();
    return bytes_of(stream);
}

DebugCapture::DebugCapture()
{
    // Registers this object's address, so it must stay where it is while capturing.
    platform::set_debug_sink(sink, this);
}

DebugCapture::~DebugCapture()
{
    // Clears the sink and doesn't restore an earlier one, so captures must not be nested.
    platform::set_debug_sink(nullptr, nullptr);
}

void DebugCapture::sink(const char* text, void* context)
{
    static_cast<DebugCapture*>(context)->text_ += text;
}

namespace
{

// Non-null only while a ScriptedUser lives; both callbacks below rely on it.
ScriptedUser* g_user = nullptr;

int answer_options(QuorvExport& exporter, HWND)
{
    ++g_user->options_shown;
    // A cancel returns before apply_export_choices, so no option is touched, but the dialog has
    // been counted as shown.
    if (!g_user->confirm)
        return 0;
    ExportChoices choices;
    choices.file_type = g_user->file_type;
    choices.display_stats = g_user->display_stats;
    choices.special_case = g_user->special_case;
    apply_export_choices(exporter, choices);
    return 1;
}

void see_stats(QuorvExport& exporter, HWND)
{
    ++g_user->stats_shown;
    // Copied at the moment of display, since later exports change the exporter's totals.
    g_user->stats_vert_counts[0] = exporter.before_stats.vert_count;
    g_user->stats_vert_counts[1] = exporter.after_stats.vert_count;
}

} // namespace

ScriptedUser::ScriptedUser()
{
    g_user = this;
    set_export_options_function(answer_options);
    set_export_stats_function(see_stats);
}

ScriptedUser::~ScriptedUser()
{
    set_export_options_function(nullptr);
    set_export_stats_function(nullptr);
    g_user = nullptr;
}

std::unique_ptr<Scene> scene_from_json(const std::string& text)
{
    return parse_json_scene(text, "test.json");
}

std::string scene_path(const std::string& name)
{
    return std::string(QUORV_SOURCE_DIR) + "/tests/quorvexport/scenes/" + name;
}

std::unique_ptr<Scene> scene_file(const std::string& name)
{
    return load_json_scene_file(scene_path(name));
}

PhysiqueModifier& skin_node(Scene& scene, SceneNode& node, const SceneMesh& mesh)
{
    auto tri = std::make_unique<SceneTriObject>(mesh, scene.ledger());
    auto derived = std::make_unique<SceneDerivedObject>(std::move(tri), scene.ledger());
    // The cast holds because the modifier handed over on this line is a PhysiqueModifier. The
    // reference outlives the move below, which passes on ownership without moving the object
    // itself.
    auto& physique = static_cast<PhysiqueModifier&>(derived->add_modifier(std::make_unique<PhysiqueModifier>()));
    physique.skinned_node = &node;
    node.set_object(std::move(derived));
    return physique;
}

} // namespace export_test
