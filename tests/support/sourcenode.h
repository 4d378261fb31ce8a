#pragma once
// A node of a scene description built by a test: a name, a parent and a rest translation,
// its matrix made from them as a reader would.
#include "host/import/description.h"
#include "host/import/sourcemath.h"

namespace quorv_test
{

inline source::Node source_node(const char* name, int parent, source::Vec3 translation)
{
    source::Node n;
    n.name = name;
    n.parent = parent;
    n.translation = translation;
    n.matrix = source::compose(translation, {}, {1, 1, 1});
    return n;
}

} // namespace quorv_test
