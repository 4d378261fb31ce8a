// The sheets' cameras: each view stands where its name says, the framing holds the whole
// clip (a figure that walks away from its bind pose stays in every picture), and every
// picture carries its label.
#include "host/tools/png.h"
#include "host/tools/sheet.h"
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace
{

using quorv_test::read_file;
using quorv_test::run_quorv;

TEST(SheetViews, EachNameAndAzimuthIsAViewAndNothingElseIs)
{
    const struct
    {
        const char* text;
        bool ok;
        float azimuth;
        bool top;
    } cases[] = {{"front", true, 0, false},      {"left", true, 90, false}, {"back", true, 180, false},
                 {"right", true, 270, false},    {"top", true, 0, true},    {"30", true, 30, false},
                 {"-45.5", true, -45.5f, false}, {"", false, 0, false},     {"Front", false, 0, false},
                 {"30deg", false, 0, false},     {"nan", false, 0, false},  {"1e9", false, 0, false}};
    for (const auto& c : cases)
    {
        SheetView view;
        EXPECT_EQ(parse_sheet_view(c.text, view), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_TRUE(view.azimuth == c.azimuth && view.top == c.top) << c.text;
        }
    }
    // The front camera looks to +Y, at the face of a figure that faces -Y (glTF's +Z).
    Box box;
    box.add({-1, -1, 0});
    box.add({1, 1, 2});
    SheetView front, left;
    parse_sheet_view("front", front);
    parse_sheet_view("left", left);
    EXPECT_GT(make_camera(box, front, 64, 64).forward[1], 0.9f);
    EXPECT_LT(make_camera(box, left, 64, 64).forward[0], -0.9f) << "left stands at +X";
    EXPECT_EQ(run_quorv({"preview", "a.vn3", "-o", "a.png", "--view", "sideways"}).status, 1);
}

// A triangle whose root walks 12 units along +X over the clip, 1 unit wide: framed on its
// bind pose alone, the last pictures would be empty.
TEST(SheetFraming, AFigureThatWalksStaysInEveryPictureAndEachIsLabelled)
{
    quorv_test::TempDir folder;
    const std::string scene = std::string(QUORV_SOURCE_DIR) + "/tests/host/tools/view/scenes/stride.json";
    const std::string mesh = folder.file("stride.vn3"), sheet = folder.file("sheet.png");
    ASSERT_EQ(run_quorv({"export", scene, "-o", mesh}).status, 0);
    ASSERT_EQ(run_quorv({"export", scene, "-o", mesh, "--type", "animation"}).status, 0);
    constexpr int size = 96, gap = 2;
    const auto run = run_quorv({"preview", mesh, "--animation", folder.file("stride.vna"), "--frames", "3",
                                "--size", "96x96", "-o", sheet});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = read_file(sheet);
    RgbImage image;
    std::string message;
    ASSERT_TRUE(decode_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), image, message)) << message;
    auto pixel = [&](int x, int y)
    {
        const std::uint8_t* p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    for (int cell = 0; cell < 4; ++cell)
    {
        const int left = gap + (cell % 2) * (size + gap), top = gap + (cell / 2) * (size + gap);
        const std::array<int, 3> ground = pixel(left + size - 1, top + size - 1);
        int figure = 0, edge = 0, label = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const std::array<int, 3> p = pixel(left + x, top + y);
                if (p == std::array<int, 3>{150, 156, 172})
                    label += y < 11;
                else if (p != ground && y >= 11)
                {
                    ++figure;
                    edge += x == 0 || x == size - 1 || y == size - 1;
                }
            }
        EXPECT_GT(figure, 20) << "picture " << cell;
        EXPECT_EQ(edge, 0) << "picture " << cell << " reaches its edge";
        EXPECT_GT(label, 20) << "picture " << cell << " has no label";
    }
}

} // namespace
