/*
 * Draws filled triangles, lines and square dots into one rectangular cell of a larger image.
 * Coordinates are relative to the cell, and each shape is clipped to it before put turns them into
 * a byte offset. Triangles compete through a depth per pixel; lines and dots neither read nor
 * write it, so they cover what was drawn before them.
 */
#include "host/tools/raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

Cell::Cell(RgbImage& image, int left, int top, int width, int height, Rgb background)
    : image_(image), left_(left), top_(top), width_(width), height_(height),
      depth_(static_cast<size_t>(width) * static_cast<size_t>(height), std::numeric_limits<float>::infinity())
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put(x, y, background);
}

// Makes no bounds check, so x and y must lie within the cell. Pixel (1, 2) of a cell at left 256,
// top 0 in an image 512 wide starts at byte (2 * 512 + 257) * 3 = 3843.
void Cell::put(int x, int y, Rgb colour)
{
    std::uint8_t* at =
        &image_.pixels[(static_cast<size_t>(top_ + y) * size_t(image_.width) + size_t(left_ + x)) * 3];
    at[0] = colour[0];
    at[1] = colour[1];
    at[2] = colour[2];
}

void Cell::triangle(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c, Rgb colour)
{
    for (const ScreenPoint* p : {&a, &b, &c})
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->depth))
            return;
    // Twice the signed area. Its sign follows the winding, and multiplying the weights by that
    // sign lets both windings draw.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0)
        return;
    // Only the pixels of the cell that the triangle's box covers are visited.
    const float min_x = std::max(0.0f, std::floor(std::min({a.x, b.x, c.x})));
    const float max_x = std::min(float(width_ - 1), std::ceil(std::max({a.x, b.x, c.x})));
    const float min_y = std::max(0.0f, std::floor(std::min({a.y, b.y, c.y})));
    const float max_y = std::min(float(height_ - 1), std::ceil(std::max({a.y, b.y, c.y})));
    if (min_x > max_x || min_y > max_y)
        return;
    const float sign = area > 0 ? 1.0f : -1.0f;
    for (int y = int(min_y); y <= int(max_y); ++y)
        for (int x = int(min_x); x <= int(max_x); ++x)
        {
            // Pixels are sampled at their centres. Inside the triangle no weight is negative, and
            // the three sum to the absolute area: corners (0, 0), (4, 0), (0, 4) give 12, 2 and 2
            // at pixel (0, 0), out of 16.
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float wa = sign * ((c.x - b.x) * (py - b.y) - (c.y - b.y) * (px - b.x));
            const float wb = sign * ((a.x - c.x) * (py - c.y) - (a.y - c.y) * (px - c.x));
            const float wc = sign * ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x));
            if (wa < 0 || wb < 0 || wc < 0)
                continue;
            const float depth = (wa * a.depth + wb * b.depth + wc * c.depth) / (sign * area);
            float& held = depth_[size_t(y) * size_t(width_) + size_t(x)];
            // At equal depth the triangle drawn first stays.
            if (depth < held)
            {
                held = depth;
                put(x, y, colour);
            }
        }
}

void Cell::line(float x0, float y0, float x1, float y1, Rgb colour)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    // Liang-Barsky against the cell, so a bone far outside costs no long walk.
    float t0 = 0, t1 = 1;
    const float dx = x1 - x0, dy = y1 - y0;
    const float p[4] = {-dx, dx, -dy, dy};
    // The 0.001 keeps a clipped end in the last pixel: 255.999 truncates to 255 in a cell 256
    // wide.
    const float q[4] = {x0, float(width_) - 0.001f - x0, y0, float(height_) - 0.001f - y0};
    for (int i = 0; i < 4; ++i)
    {
        if (p[i] == 0)
        {
            if (q[i] < 0)
                return;
            continue;
        }
        // A negative p means the line enters across this edge, a positive one that it leaves. From
        // x = -10 to 30 in a cell 20 wide, t0 becomes 0.25 and t1 just under 0.75.
        const float r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return;
    }
    const float ax = x0 + t0 * dx, ay = y0 + t0 * dy, bx = x0 + t1 * dx, by = y0 + t1 * dy;
    // One step more than the longer side keeps samples less than a pixel apart, and a line of zero
    // length still has a step to divide by.
    const int steps = int(std::ceil(std::max(std::fabs(bx - ax), std::fabs(by - ay)))) + 1;
    for (int i = 0; i <= steps; ++i)
    {
        const float s = float(i) / float(steps);
        const int x = int(ax + (bx - ax) * s), y = int(ay + (by - ay) * s);
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            put(x, y, colour);
    }
}

void Cell::dot(float x, float y, int r, Rgb colour)
{
    // Far-off centres leave before the conversion to int, which could not hold them. With r = 1
    // the dot is a square of 3 by 3 pixels.
    if (!std::isfinite(x) || !std::isfinite(y) || x < -r - 1 || y < -r - 1 || x > width_ + r ||
        y > height_ + r)
        return;
    const int cx = int(std::floor(x)), cy = int(std::floor(y));
    for (int j = cy - r; j <= cy + r; ++j)
        for (int i = cx - r; i <= cx + r; ++i)
            if (i >= 0 && j >= 0 && i < width_ && j < height_)
                put(i, j, colour);
}
