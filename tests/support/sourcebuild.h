#pragma once
// Pieces of the small scene descriptions the presentation tests build by hand.
#include "host/import/description/description.h"
#include "host/import/description/sourcemath.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace source_build
{

inline source::Node node(const std::string& name, int parent, source::Vec3 translation,
                         source::Quat rotation = {})
{
    source::Node n;
    n.name = name;
    n.parent = parent;
    n.translation = translation;
    n.rotation = rotation;
    n.matrix = source::compose(translation, rotation, {1, 1, 1});
    return n;
}

// One triangle, each vertex wholly on one joint (`joints` index the skin's list).
inline source::Primitive rigid_triangle(std::vector<source::Vec3> positions, std::vector<uint16_t> joints)
{
    source::Primitive p;
    p.positions = std::move(positions);
    p.indices = {0, 1, 2};
    p.influences = 1;
    p.joints = std::move(joints);
    p.weights = {1, 1, 1};
    return p;
}

// A clip's curve turning a node about Z from rest to `quarter_turns` quarter turns over 1 s.
inline source::Curve turn(int target, float quarter_turns)
{
    const float half = 0.78539816f * quarter_turns; // half the angle about Z
    source::Curve c;
    c.node = target;
    c.path = source::Path::rotation;
    c.times = {0, 1};
    c.values = {0, 0, 0, 1, 0, 0, std::sin(half), std::cos(half)};
    return c;
}

} // namespace source_build
