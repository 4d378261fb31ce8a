#pragma once
// A small bitmap font of our own for the labels on the pictures: capitals, digits and a few
// signs, 5 x 7 dots on a 6-pixel advance. Small letters are drawn as capitals and any other
// byte as '?', so every label keeps one width per byte.
#include "host/tools/raster.h"

#include <string>

inline constexpr int glyph_width = 5;
inline constexpr int glyph_height = 7;
inline constexpr int glyph_advance = 6;

// Draws `text` with its top left corner at (x, y) of the cell, clipped to the cell.
void draw_text(Cell& cell, int x, int y, const std::string& text, Rgb colour);
