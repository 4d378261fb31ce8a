#pragma once
// The contact sheet both previews draw (the written files', and the source scene's), so the
// two pictures of one character can be laid side by side: the same camera, shading, colours
// and layout. The first cell is the bind pose; the frames follow left to right, top to bottom.
//
// One fixed camera for all cells: orthographic, Z up, seen from the chosen side (SheetView)
// and from 15 degrees above, or from straight above, framing a box the caller gives (the
// bind pose and the whole clip, so a figure that walks stays in the pictures). Each cell
// carries a label (its clip and time) in the top left corner. Triangles are flat
// Lambert-shaded with a depth buffer, both sides lit; bones are lines from each bone to its
// parent, drawn over the mesh, with a dot on each joint (a larger one on the root).
#include "host/tools/pose.h"
#include "host/tools/raster.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What one cell shows, in world space.
struct Figure
{
    struct Surface
    {
        std::vector<Vec3> vertices;
        std::vector<std::array<std::uint32_t, 3>> triangles; // each index below vertices.size()
    };
    struct Skeleton
    {
        std::vector<Vec3> joints; // the first is the root
        std::vector<int> parent;  // per joint, an earlier joint or -1
    };
    std::vector<Surface> surfaces;
    std::vector<Skeleton> skeletons;
};

struct Camera
{
    Vec3 right, up, forward; // screen right, screen up, away from the viewer
    float centre_x = 0, centre_y = 0, scale = 1;
    int width = 0, height = 0;

    ScreenPoint project(const Vec3& p) const;
};

// Where the camera stands. Front is the files' forward axis: a figure that faces glTF's +Z
// faces -Y once its axes are converted, so the front camera stands at -Y looking to +Y.
struct SheetView
{
    float azimuth = 0; // degrees around the figure, counter-clockwise seen from above: 90 its left
    bool top = false;  // from straight above instead, +Y up the picture
};

// "front", "back", "left", "right", "top", or the azimuth in degrees ("30", "-45.5"); false
// for anything else.
bool parse_sheet_view(const std::string& text, SheetView& view);

Camera make_camera(const Box& box, const SheetView& view, int width, int height);

// The label of a cell, in the sheet's own small capitals: "BIND POSE", or "WALK 495 MS".
std::string cell_label(const std::string& clip, float time_ms);
void draw_label(Cell& cell, const std::string& text);

// A sheet of `cells` cells of width x height pixels, the cells laid out in a near square.
class Sheet
{
public:
    Sheet(RgbImage& image, int cells, int width, int height);
    // Cell i (0: the bind pose's), filled with its background.
    Cell cell(int i);

private:
    RgbImage& image_;
    int width_, height_, columns_;
};

void draw_figure(const Figure& figure, const Camera& camera, Cell& cell);
