/*
 * Turns figures in world space into small flat-shaded pictures laid out in one image. make_camera
 * reduces a view and a box to screen axes, a centre and a scale; Camera::project then gives pixels
 * and a depth for each point, which draw_figure passes to the cell's drawing calls. A Sheet sizes
 * and fills the image in its constructor and holds it by reference, so the image must outlive the
 * sheet, and its cells draw into that same image.
 */
#include "host/tools/sheet.h"

#include "host/tools/bitmapfont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

constexpr Rgb sheet_colour{24, 24, 28};
constexpr Rgb bind_background{58, 62, 74};
constexpr Rgb frame_background{44, 46, 54};
constexpr Rgb bone_colour{255, 150, 40};
constexpr Rgb joint_colour{255, 225, 90};
constexpr Rgb label_colour{150, 156, 172};
constexpr int gap = 2; // pixels between pictures

float dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The normal is the cross product of two edges, left at its own length and divided out with the
// light's. Taking the absolute cosine lights both sides alike, so the winding of a triangle does
// not matter. A triangle without area has no normal: it skips the division by zero and gets the
// darkest shade.
Rgb shade(const Vec3& a, const Vec3& b, const Vec3& c, const Camera& camera)
{
    const Vec3 e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    Vec3 n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float length = std::sqrt(dot(n, n));
    float lit = 0;
    if (length > 0)
    {
        // The light comes from the viewer's upper left, so the character's front is lit.
        Vec3 light{-camera.forward[0] + 0.5f * camera.up[0] - 0.3f * camera.right[0],
                   -camera.forward[1] + 0.5f * camera.up[1] - 0.3f * camera.right[1],
                   -camera.forward[2] + 0.5f * camera.up[2] - 0.3f * camera.right[2]};
        // The camera axes are perpendicular unit vectors, so this is about sqrt(1 + 0.25 + 0.09) =
        // 1.158 and cannot be zero.
        const float light_length = std::sqrt(dot(light, light));
        lit = std::fabs(dot(n, light)) / (length * light_length);
    }
    // Runs from 0.22 to 1, so a face edge-on to the light is still visible (red about 45) and a
    // fully lit one stops at 205, within a byte.
    const float k = 0.22f + 0.78f * lit;
    return {std::uint8_t(205 * k), std::uint8_t(200 * k), std::uint8_t(190 * k)};
}

} // namespace

ScreenPoint Camera::project(const Vec3& p) const
{
    // Orthographic: depth does not change x or y. Image rows grow downwards, so the vertical
    // offset is subtracted. The third value grows away from the viewer.
    const float sx = dot(p, right), sy = dot(p, up);
    return {float(width) * 0.5f + (sx - centre_x) * scale, float(height) * 0.5f - (sy - centre_y) * scale,
            dot(p, forward)};
}

bool parse_sheet_view(const std::string& text, SheetView& view)
{
    static const struct
    {
        const char* name;
        float azimuth;
    } named[] = {{"front", 0}, {"left", 90}, {"back", 180}, {"right", 270}};
    // Clears what an earlier call left, such as top; after a failure the view holds these
    // defaults.
    view = SheetView{};
    if (text == "top")
    {
        view.top = true;
        return true;
    }
    for (const auto& n : named)
        if (text == n.name)
        {
            view.azimuth = n.azimuth;
            return true;
        }
    char* end = nullptr;
    const double degrees = text.empty() ? 0 : std::strtod(text.c_str(), &end);
    // The empty test comes first because end is still null then. Text left over after the number
    // is refused ("30deg"), and so are "nan" and "inf", which strtod accepts.
    if (text.empty() || *end != '\0' || !std::isfinite(degrees) || std::fabs(degrees) > 36000)
        return false;
    view.azimuth = float(degrees);
    return true;
}

Camera make_camera(const Box& box, const SheetView& view, int width, int height)
{
    Camera camera;
    if (view.top)
    {
        camera.right = {1, 0, 0};
        camera.up = {0, 1, 0};
        camera.forward = {0, 0, -1};
    }
    else
    {
        // Tilted 15 degrees down, so depth shows without hiding the front. The tilt and the
        // quarter turns are exact constants, so no platform's sin and cos can change a pixel.
        const float cos_pitch = 0.9659258f, sin_pitch = 0.2588190f;
        float cos_yaw = 1, sin_yaw = 0;
        const double turns = double(view.azimuth) / 90.0;
        if (turns == std::floor(turns))
        {
            // The inner fmod keeps the sign, so 4 is added and the remainder taken again to get an
            // index from 0 to 3. An azimuth of -90 gives turns -1, then 3, the same as 270; 450
            // gives 5, then 1.
            const int quarter = int(std::fmod(std::fmod(turns, 4.0) + 4.0, 4.0));
            const float c[4] = {1, 0, -1, 0}, s[4] = {0, 1, 0, -1};
            cos_yaw = c[quarter];
            sin_yaw = s[quarter];
        }
        else
        {
            const double radians = double(view.azimuth) * 3.14159265358979323846 / 180.0;
            cos_yaw = float(std::cos(radians));
            sin_yaw = float(std::sin(radians));
        }
        camera.right = {cos_yaw, sin_yaw, 0};
        const Vec3 level_forward{-sin_yaw, cos_yaw, 0};
        camera.forward = {level_forward[0] * cos_pitch, level_forward[1] * cos_pitch, -sin_pitch};
        camera.up = {level_forward[0] * sin_pitch, level_forward[1] * sin_pitch, cos_pitch};
    }
    camera.width = width;
    camera.height = height;
    // Nothing to frame: the centre stays at 0 and the scale at 1.
    if (box.empty)
        return camera;
    float lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
    // The bits of corner choose min or max per axis: 5 takes max x, min y, max z. Corner 0 seeds
    // the ranges, so the starting zeros do not widen them.
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vec3 p{corner & 1 ? box.max[0] : box.min[0], corner & 2 ? box.max[1] : box.min[1],
                     corner & 4 ? box.max[2] : box.min[2]};
        const float x = dot(p, camera.right), y = dot(p, camera.up);
        lo_x = corner ? std::min(lo_x, x) : x;
        hi_x = corner ? std::max(hi_x, x) : x;
        lo_y = corner ? std::min(lo_y, y) : y;
        hi_y = corner ? std::max(hi_y, y) : y;
    }
    camera.centre_x = (lo_x + hi_x) * 0.5f;
    camera.centre_y = (lo_y + hi_y) * 0.5f;
    // The height is scaled by the cell's aspect so that one scale fits both directions. A box seen
    // 2 wide and 3 high in a 256 x 256 cell gives span 3 and about 75 pixels per unit. The small
    // floor avoids dividing by zero for a single point.
    const float span = std::max({hi_x - lo_x, (hi_y - lo_y) * float(width) / float(height), 1e-6f});
    camera.scale = 0.88f * float(width) / span; // a margin, so a moving limb stays in view a while
    return camera;
}

Sheet::Sheet(RgbImage& image, int cells, int width, int height)
    : image_(image), width_(width), height_(height),
      columns_(std::max(1, int(std::ceil(std::sqrt(double(cells))))))
{
    // Rounds up, so a last row may be partly filled: 10 cells give 4 columns and 3 rows. The
    // constructor keeps at least one column, which this division needs.
    const int rows = (cells + columns_ - 1) / columns_;
    // One gap more than there are columns, as the outer edges have one too: 3 columns of 256 make
    // 776 pixels.
    image.width = columns_ * width + (columns_ + 1) * gap;
    image.height = rows * height + (rows + 1) * gap;
    image.pixels.assign(size_t(image.width) * size_t(image.height) * 3, 0);
    Cell(image, 0, 0, image.width, image.height, sheet_colour);
}

Cell Sheet::cell(int i)
{
    // Cells run row by row. With 3 columns of 256 pixels, cell 4 is column 1 of row 1 and starts
    // at 2 + 258 = 260.
    const int left = gap + (i % columns_) * (width_ + gap);
    const int top = gap + (i / columns_) * (height_ + gap);
    return Cell(image_, left, top, width_, height_, i == 0 ? bind_background : frame_background);
}

void draw_figure(const Figure& figure, const Camera& camera, Cell& cell)
{
    for (const Figure::Surface& surface : figure.surfaces)
    {
        // Each vertex is projected once here, however many triangles share it; the shading below
        // still needs the world positions.
        std::vector<ScreenPoint> screen(surface.vertices.size());
        for (size_t v = 0; v < screen.size(); ++v)
            screen[v] = camera.project(surface.vertices[v]);
        for (const auto& corner : surface.triangles)
            cell.triangle(screen[corner[0]], screen[corner[1]], screen[corner[2]],
                          shade(surface.vertices[corner[0]], surface.vertices[corner[1]],
                                surface.vertices[corner[2]], camera));
    }
    for (const Figure::Skeleton& skeleton : figure.skeletons)
    {
        for (size_t b = 0; b < skeleton.joints.size(); ++b)
        {
            if (skeleton.parent[b] < 0)
                continue;
            const ScreenPoint at = camera.project(skeleton.joints[b]);
            const ScreenPoint up = camera.project(skeleton.joints[size_t(skeleton.parent[b])]);
            cell.line(at.x, at.y, up.x, up.y, bone_colour);
        }
        // A second pass, so that the dots lie over all the bone lines of this skeleton.
        for (size_t b = 0; b < skeleton.joints.size(); ++b)
        {
            const ScreenPoint at = camera.project(skeleton.joints[b]);
            cell.dot(at.x, at.y, b == 0 ? 2 : 1, joint_colour);
        }
    }
}

std::string cell_label(const std::string& clip, float time_ms)
{
    // An empty name means the bind pose, so a caller must supply some name for an unnamed clip.
    if (clip.empty())
        return "BIND POSE";
    char time[32];
    std::snprintf(time, sizeof time, " %.0f MS", double(time_ms));
    return clip + time;
}

void draw_label(Cell& cell, const std::string& text)
{
    draw_text(cell, 3, 3, text, label_colour);
}
