#pragma once
// The skinned triangle at a character's head that the small glTF characters written by tests
// share: its bytes open buffer 0 (positions at 0, joints at 36, weights at 48, indices at 96,
// 104 bytes in all) and buffer views and accessors 0 to 3 cover them, in that order.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace quorv_test
{

// The triangle (0, 1.5, 0), (0.1, 1.5, 0), (0, 1.6, 0), vertex v wholly on the skin's joint
// `joints[v]`: the first 104 bytes of the buffer.
std::string head_triangle_bin(std::array<uint8_t, 3> joints);

// Inverse bind matrices of joints placed by translation alone, at (x, y, 0) for each y.
void append_inverse_binds(std::string& bin, float x, std::initializer_list<float> ys);

// The JSON of buffer views 0 to 3 and of accessors 0 to 3, one object a line, comma-separated
// and without a comma at the end.
extern const char* const kHeadTriangleViews;
extern const char* const kHeadTriangleAccessors;

} // namespace quorv_test
