// Exports through the real module, as the host runs them: the descriptor creates the exporter,
// DoExport asks its options through the options dialog, and the test driver answers the dialogs.
#include "loadedmodule.h"

#include "host/import/json/jsonscene.h"
#include "hostsdk/plugin.h"
#include "platform/debugoutput.h"
#include "platform/dialog.h"
#include "platform/testdriver.h"
#include "platform/window.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using module_test::LoadedModule;

namespace
{

// Two bones and two skinned meshes below the root: "Skin" (4 vertices, 2 faces), then
// "Patch" (3 vertices, 1 face), which the walk finishes last.
const char* const two_skins = R"({
  "frame_rate": 30,
  "animation_range": [0, 4800],
  "nodes": [
    {"name": "Bone01"},
    {"name": "Bone02", "parent": 0, "transform": {"position": [0, 0, 10]}},
    {
      "name": "Skin",
      "object": {
        "type": "mesh",
        "mesh": {
          "vertices": [[-5, 0, 0], [5, 0, 0], [5, 0, 20], [-5, 0, 20]],
          "faces": [[0, 1, 2], [0, 2, 3]]
        },
        "derived": [{"modifiers": [{
          "type": "physique",
          "bind": [{"node": 0, "transform": {"position": [0, 0, 0]}},
                   {"node": 1, "transform": {"position": [0, 0, 10]}}],
          "vertices": [{"bone": 0, "offset": [-5, 0, 0]}, {"bone": 0, "offset": [5, 0, 0]},
                       {"bone": 1, "offset": [5, 0, 10]}, {"bone": 1, "offset": [-5, 0, 10]}]
        }]}]
      }
    },
    {
      "name": "Patch",
      "object": {
        "type": "mesh",
        "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]},
        "derived": [{"modifiers": [{
          "type": "physique",
          "bind": [{"node": 0, "transform": {"position": [0, 0, 0]}}],
          "vertices": [{"bone": 0, "offset": [0, 0, 0]}, {"bone": 0, "offset": [1, 0, 0]},
                       {"bone": 0, "offset": [0, 1, 0]}]
        }]}]
      }
    }
  ]
})";

struct ExporterDeleter
{
    void operator()(SceneExport* exporter) const { delete exporter; }
};

class ModuleExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver_.set_error_hook([](const std::string& problem) { ADD_FAILURE() << problem; });
        platform::set_debug_sink([](const char* text, void* self)
                                 { static_cast<std::string*>(self)->append(text); },
                                 &debug_output_);
        std::string error;
        ASSERT_TRUE(module_.open(error)) << error;
        module_.attach();
        ClassDesc* descriptor = module_.lib_class_desc(0);
        ASSERT_NE(descriptor, nullptr);
        exporter_.reset(static_cast<SceneExport*>(descriptor->Create(0)));
        scene_ = parse_json_scene(two_skins, "two-skins.json");
        window_ = platform::create_window("host", platform::Rect{0, 0, 800, 600}, nullptr);
        scene_->set_main_window(window_);
    }
    void TearDown() override
    {
        EXPECT_EQ(driver_.problems(), "");
        platform::set_debug_sink(nullptr, nullptr);
        exporter_.reset();
        platform::destroy_window(window_);
        if (module_.handle)
        {
            module_.detach();
            module_.close();
        }
    }

    int export_to(const std::string& path)
    {
        return exporter_->DoExport(path.c_str(), nullptr, scene_.get());
    }

    static std::string text_of(const platform::DialogSession& dialog, int id)
    {
        int index = dialog.find(id);
        return index < 0 ? "(none)" : dialog.control(static_cast<unsigned>(index)).text;
    }

    platform::TestDriver driver_;
    std::string debug_output_; // the reasons the plug-in gives for a failed export
    LoadedModule module_;
    std::unique_ptr<SceneExport, ExporterDeleter> exporter_;
    std::unique_ptr<Scene> scene_;
    platform::WindowHandle window_ = nullptr;
    quorv_test::TempDir dir_;
};

TEST_F(ModuleExportTest, OptionsConfirmedUntouchedExportAMeshWithoutStats)
{
    driver_.expect_dialog(102, [](platform::DialogSession& dialog) { EXPECT_TRUE(dialog.press_default()); });
    const std::string out = dir_.file("out.vn3");
    EXPECT_EQ(export_to(out), 1) << debug_output_;
    EXPECT_FALSE(quorv_test::read_file(out).empty());
    EXPECT_FALSE(std::filesystem::exists(dir_.file("out.vna")));
    // No statistics dialog: an unscripted one would be a driver problem.
}

TEST_F(ModuleExportTest, CancelOrCloseWritesNothing)
{
    driver_.expect_dialog_clicks(102, {1009, 2});
    driver_.expect_dialog(102,
                          [](platform::DialogSession& dialog)
                          {
                              EXPECT_TRUE(dialog.click(1009));
                              EXPECT_TRUE(dialog.close());
                          });
    const std::string out = dir_.file("out.vn3");
    EXPECT_EQ(export_to(out), 0);
    EXPECT_EQ(export_to(out), 0);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(ModuleExportTest, StatsShowTheLastMeshBeforeAndTheGrowingTotalsAfter)
{
    // Before: Patch, the last mesh extracted. After: both meshes, summed over both exports
    // on the same exporter.
    for (std::string after : {"7 3", "14 6"})
    {
        const std::string verts = after.substr(0, after.find(' '));
        const std::string faces = after.substr(after.find(' ') + 1);
        driver_.expect_dialog_clicks(102, {1009, 1});
        driver_.expect_dialog(103,
                              [&](platform::DialogSession& dialog)
                              {
                                  EXPECT_EQ(text_of(dialog, 1005), "Num Verts: 3");
                                  EXPECT_EQ(text_of(dialog, 1006), "Num Faces: 1");
                                  EXPECT_EQ(text_of(dialog, 1009), "Num Verts: " + verts);
                                  EXPECT_EQ(text_of(dialog, 1010), "Num Faces: " + faces);
                                  EXPECT_TRUE(dialog.press_default());
                              });
        EXPECT_EQ(export_to(dir_.file("out.vn3")), 1) << after << ": " << debug_output_;
    }
}

TEST_F(ModuleExportTest, AnimationExportWithStatsShowsNoStatsDialog)
{
    driver_.expect_dialog_clicks(102, {1002, 1009, 1});
    export_to(dir_.file("out.vn3"));
    // Only the options dialog was shown, and no mesh file was written.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("out.vn3")));
}

} // namespace
