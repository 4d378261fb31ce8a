// The viewer page in a real browser: Debian's chromium, headless, opens the page that
// `quorv view` wrote at one pose (the URL fragment), with the page's camera set to the
// preview's orthographic camera for that view, and takes a screenshot. The page must log no
// error, and its figure must cover the same pixels as `quorv preview`'s picture of the same
// pose: two independent drawings of the files (JavaScript and WebGL2, C++ and the sheet's
// rasteriser) that agree. Skipped, saying so, where chromium is not installed.
#include "exported.h"
#include "host/tools/png.h"
#include "host/tools/preview.h"
#include "host/tools/writtenfile.h"
#include "runquorv.h"
#include "support/tempdir.h"
#include "vornak/animobj.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace
{

using quorv_test::read_file;
using quorv_test::run_quorv;

constexpr int size = 192; // pixels a side: big enough for a figure, small for a 2-core CI machine
constexpr int gap = 2;    // between the sheet's pictures
constexpr int label_rows = 11;
constexpr int min_pixels = 400; // a figure to compare, not a few lines // the sheet's label (7 rows from row
                                // 3) is left out of the comparison

std::string chromium()
{
    for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (::access(path, X_OK) == 0)
            return path;
    return "";
}

RgbImage decode(const std::string& path)
{
    const std::string bytes = read_file(path);
    RgbImage image;
    std::string message;
    EXPECT_TRUE(decode_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), image, message))
        << path << ": " << message;
    return image;
}

// Whether the pixel differs from the background: the figure, its shading anywhere from dark
// to light.
bool figure_at(const RgbImage& image, int x, int y, const std::array<int, 3>& background)
{
    const std::uint8_t* p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
    int distance = 0;
    for (int i = 0; i < 3; ++i)
        distance = std::max(distance, std::abs(int(p[i]) - background[size_t(i)]));
    return distance > 6;
}

// The span the preview spreads its frames over: the earliest first key to the latest last key.
void clip_span(const std::string& animation, float& start, float& end)
{
    const WrittenFile file = load_written_file(animation);
    bool any = false;
    for (int t = 0; t < file.animation->tree_count(); ++t)
        visit_depth_first(file.animation->tree(t).engine,
                          [&](const AnimObj* bone, int)
                          {
                              if (bone->keys().count() == 0)
                                  return;
                              const float first = float(bone->keys().at(0).time);
                              const float last = float(bone->keys().at(bone->keys().count() - 1).time);
                              start = any ? std::min(start, first) : first;
                              end = any ? std::max(end, last) : last;
                              any = true;
                          });
}

// The sheet draws the bones over the figure in two colours of their own; the page is asked
// for the figure alone, so those pixels are left out of the comparison.
bool bone_at(const RgbImage& image, int x, int y)
{
    const std::uint8_t* p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
    return p[0] == 255 && ((p[1] == 150 && p[2] == 40) || (p[1] == 225 && p[2] == 90));
}

struct Agreement
{
    double overlap = 0; // shared figure pixels over the pixels either drawing covers
    int pixels = 0;     // the preview's figure pixels (bones left out)
    std::string console;
};

// The middle frame of a three-frame sheet against the page's screenshot at that time.
Agreement agreement(const quorv_test::TempDir& folder, const std::string& mesh, const std::string& animation,
                    const std::string& view)
{
    Agreement result;
    const std::string sheet = folder.file("sheet.png"), page = folder.file("page.html"),
                      shot = folder.file("shot.png"), log = folder.file("chromium.log");
    const auto preview =
        run_quorv({"preview", mesh, "--animation", animation, "--frames", "3", "--size",
                   std::to_string(size) + "x" + std::to_string(size), "--view", view, "-o", sheet});
    EXPECT_EQ(preview.status, 0) << preview.err;
    const auto viewed = run_quorv({"view", mesh, animation, "-o", page});
    EXPECT_EQ(viewed.status, 0) << viewed.err;
    float start = 0, end = 0;
    clip_span(animation, start, end);
    const float time = start + (end - start) * 0.5f;
    char fragment[160];
    std::snprintf(fragment, sizeof fragment, "#clip=%s&t=%.6f&view=%s&ui=0", clip_name_of(animation).c_str(),
                  double(time) / 1000.0, view.c_str());
    std::remove(shot.c_str());
    const std::string command =
        "timeout 120 '" + chromium() +
        "' --headless --no-sandbox --enable-unsafe-swiftshader --enable-logging=stderr "
        "--v=0 --window-size=" +
        std::to_string(size) + "," + std::to_string(size) + " --screenshot='" + shot + "' 'file://" + page +
        fragment + "' >/dev/null 2>'" + log + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command << "\n" << read_file(log);
    std::istringstream lines(read_file(log));
    for (std::string line; std::getline(lines, line);)
        if (line.find("CONSOLE") != std::string::npos)
            result.console += line + "\n";

    const RgbImage drawn = decode(sheet), screenshot = decode(shot);
    if (screenshot.width != size || screenshot.height != size || drawn.width < 2 * size)
    {
        ADD_FAILURE() << "screenshot " << screenshot.width << "x" << screenshot.height;
        return result;
    }
    // Cell 2 of the two-by-two sheet: the first column of the second row.
    const int left = gap, top = gap + size + gap;
    int both = 0, either = 0;
    for (int y = label_rows; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            if (bone_at(drawn, left + x, top + y))
                continue;
            const bool a = figure_at(drawn, left + x, top + y, {44, 46, 54});
            const bool b = figure_at(screenshot, x, y, {44, 46, 54});
            both += a && b;
            either += a || b;
            result.pixels += a;
        }
    result.overlap = either ? double(both) / either : 0;
    return result;
}

// Every console line is the page's own word that it is ready, or the driver's note that the
// screenshot read the picture back; anything else (an error, an exception) fails.
void expect_quiet_console(const std::string& console, const std::string& what)
{
    EXPECT_NE(console.find("\"quorv view: ready\""), std::string::npos) << what << "\n" << console;
    std::istringstream lines(console);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.find("\"quorv view: ready\"") != std::string::npos ||
                    line.find("GL Driver Message (OpenGL, Performance") != std::string::npos)
            << what << ": " << line;
}

TEST(ViewerInABrowser, DrawsWhatThePreviewDrawsFromEverySide)
{
    if (chromium().empty())
        GTEST_SKIP() << "no chromium on this machine (scripts/install-deps.sh installs it)";
    tools_test::Exported files;
    quorv_test::TempDir folder;
    for (const char* view : {"front", "left", "top", "30"})
    {
        const Agreement a = agreement(folder, files.file("walk.vn3"), files.file("walk.vna"), view);
        expect_quiet_console(a.console, view);
        EXPECT_GT(a.pixels, 200) << view;
        EXPECT_GE(a.overlap, 0.95) << view;
        std::printf("walk, %s: %.1f%% of %d pixels agree\n", view, 100 * a.overlap, a.pixels);
    }
    // Three meshes, each with a bone tree of its own, posed by the animation's three trees.
    const Agreement three = agreement(folder, files.file("three.vn3"), files.file("three.vna"), "front");
    expect_quiet_console(three.console, "three");
    EXPECT_GT(three.pixels, 100);
    EXPECT_GE(three.overlap, 0.95);
    std::printf("three, front: %.1f%% of %d pixels agree\n", 100 * three.overlap, three.pixels);
}

// The shared characters, each as the exporter writes it. QUORV_VIEW_ALL_CHARACTERS=1 takes
// every one; otherwise two, to keep a CI run short.
TEST(ViewerInABrowser, AgreesWithThePreviewOnTheSharedCharacters)
{
    if (chromium().empty())
        GTEST_SKIP() << "no chromium on this machine (scripts/install-deps.sh installs it)";
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    std::vector<std::string> sources = {"raylib/greenman/greenman.glb", "khronos/CesiumMan/CesiumMan.gltf"};
    const char* all = std::getenv("QUORV_VIEW_ALL_CHARACTERS");
    if (all && std::string(all) == "1")
        sources.insert(sources.end(),
                       {"khronos/RiggedSimple/RiggedSimple.gltf", "khronos/SimpleSkin/SimpleSkin.gltf",
                        "assimp/fbx/animation_with_skeleton.fbx", "assimp/fbx/huesitos.fbx",
                        "assimp/collada/box_nested_animation.dae", "ozz/pab/skeleton.fbx",
                        "ozz/pab/skeleton.dae",
                        "ufbx/blender_279_sausage/blender_279_sausage_7400_binary.fbx",
                        "ufbx/maya_game_sausage/maya_game_sausage_7500_ascii_wiggle.fbx",
                        "ufbx/maya_game_sausage/maya_game_sausage_7500_binary_combined.fbx",
                        "ufbx/maya_instanced_skin/maya_instanced_skin_7700_binary.fbx",
                        "ufbx/maya_mixed_inherit_mode/maya_mixed_inherit_mode_7700_ascii.fbx",
                        "ufbx/maya_transformed_skin/maya_transformed_skin_7700_binary.fbx"});
    quorv_test::TempDir folder;
    for (const std::string& source : sources)
    {
        const std::string scene = quorv_test::testdata_dir() + "/" + source;
        const std::string mesh = folder.file("character.vn3"), animation = folder.file("character.vna");
        const auto wrote = run_quorv({"export", scene, "-o", mesh});
        ASSERT_EQ(wrote.status, 0) << source << wrote.err;
        ASSERT_EQ(run_quorv({"export", scene, "-o", mesh, "--type", "animation"}).status, 0) << source;
        for (const char* view : {"front", "30"})
        {
            const Agreement a = agreement(folder, mesh, animation, view);
            expect_quiet_console(a.console, source);
            // A figure of a few hundred pixels (a bone-shape mesh of thin sticks, a plane seen
            // edge on) is all edges: its figure would measure the rasterisers' edge rules.
            if (a.pixels < min_pixels)
            {
                std::printf("%s, %s: %d pixels, too few to measure\n", source.c_str(), view, a.pixels);
                continue;
            }
            EXPECT_GE(a.overlap, 0.95) << source << ", " << view;
            std::printf("%s, %s: %.1f%% of %d pixels agree\n", source.c_str(), view, 100 * a.overlap,
                        a.pixels);
        }
    }
}

} // namespace
