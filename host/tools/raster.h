#pragma once
// A small deterministic rasteriser for the preview: flat-shaded triangles with a depth
// buffer and one-pixel lines, inside one rectangle (a cell) of an RGB image. Plain float
// arithmetic in a fixed order and no threads, so the same input gives the same pixels.
#include "host/tools/png.h"

#include <array>
#include <vector>

using Rgb = std::array<std::uint8_t, 3>;

// A point on the screen: x to the right and y downwards in pixels of the cell, and a depth
// that grows away from the viewer.
struct ScreenPoint
{
    float x = 0;
    float y = 0;
    float depth = 0;
};

class Cell
{
public:
    // The cell [left, left + width) x [top, top + height) of `image`, filled with `background`.
    Cell(RgbImage& image, int left, int top, int width, int height, Rgb background);

    // Fills the pixels whose centres lie inside the triangle (either winding) and nearer than
    // what is there. Triangles with a corner that is not finite are left out.
    void triangle(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c, Rgb colour);
    // A line over everything drawn before, clipped to the cell.
    void line(float x0, float y0, float x1, float y1, Rgb colour);
    // A square dot of (2 r + 1) pixels a side, over everything.
    void dot(float x, float y, int r, Rgb colour);

private:
    void put(int x, int y, Rgb colour);

    RgbImage& image_;
    int left_, top_, width_, height_;
    std::vector<float> depth_;
};
