/*
 * Builds triangle lists with known properties and decodes lists and strips into one comparable
 * form. grid_mesh is the regular base that random_mesh disturbs. Both decoders drop degenerate
 * triangles and pass the others through normalised, so the same triangle compares equal whichever
 * corner it started from.
 */
#include "testmeshes.h"

#include <algorithm>
#include <random>

namespace tristrip_test
{

IndexList grid_mesh(int columns, int rows)
{
    IndexList list;
    const int stride = columns + 1;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            // a and b lie on one row, c and d on the next. With two columns the first quad is 0,
            // 1, 3, 4 and gives 0, 3, 1 and 1, 3, 4. Indices have 16 bits, so (columns + 1) *
            // (rows + 1) must not exceed 65,536.
            const uint16_t a = uint16_t(y * stride + x), b = uint16_t(a + 1), c = uint16_t(a + stride),
                           d = uint16_t(c + 1);
            list.insert(list.end(), {a, c, b, b, c, d});
        }
    return list;
}

IndexList random_mesh(uint32_t seed)
{
    std::mt19937 random(seed);
    const IndexList grid = grid_mesh(50, 40); // 4,000 triangles over 2,091 vertices
    const uint32_t vertex_count = 51 * 41;

    std::vector<Triangle> triangles;
    for (size_t t = 0; t < grid.size(); t += 3)
    {
        Triangle tri{grid[t], grid[t + 1], grid[t + 2]};
        if (random() % 5 == 0)
            std::swap(tri[1], tri[2]);
        triangles.push_back(tri);
        if (random() % 50 == 0)
            triangles.push_back({tri[1], tri[2], tri[0]}); // the same triangle again, rotated
    }
    for (int i = 0; i < 300; ++i)
        triangles.push_back({uint16_t(random() % vertex_count), uint16_t(random() % vertex_count),
                             uint16_t(random() % vertex_count)});
    for (int i = 0; i < 20; ++i)
    {
        const uint16_t v = uint16_t(random() % vertex_count);
        triangles.push_back({v, v, uint16_t((v + 1) % vertex_count)});
    }
    std::shuffle(triangles.begin(), triangles.end(), random);

    IndexList list;
    for (const Triangle& t : triangles)
        list.insert(list.end(), t.begin(), t.end());
    return list;
}

Triangle normalised(Triangle t)
{
    // Rotating keeps the winding: (5, 2, 7) becomes (2, 7, 5), while its reverse (5, 7, 2) becomes
    // (2, 5, 7).
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

bool degenerate(const Triangle& t)
{
    return t[0] == t[1] || t[1] == t[2] || t[0] == t[2];
}

std::vector<Triangle> triangles_of_list(const IndexList& list)
{
    std::vector<Triangle> triangles;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
    {
        const Triangle t{list[i], list[i + 1], list[i + 2]};
        if (!degenerate(t))
            triangles.push_back(normalised(t));
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

std::vector<Triangle> triangles_of_strip(const uint16_t* strip, size_t count)
{
    std::vector<Triangle> triangles;
    for (size_t k = 0; k + 2 < count; ++k)
    {
        // Every second window runs backwards, so its first two indices are swapped: the strip 0,
        // 1, 2, 3 draws (0, 1, 2) and (2, 1, 3).
        const Triangle t = k % 2 == 0 ? Triangle{strip[k], strip[k + 1], strip[k + 2]}
                                      : Triangle{strip[k + 1], strip[k], strip[k + 2]};
        if (!degenerate(t))
            triangles.push_back(normalised(t));
    }
    return triangles;
}

} // namespace tristrip_test
