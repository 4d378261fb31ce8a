#include "host/import/present/meshsimplify.h"

#include "host/import/present/surfacedistance.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

namespace
{

// Halvings of the share searched: the share is then known to 1/4096 of the triangles.
constexpr int kSearchSteps = 12;

// A corner as the exporter counts it: the vertex and its texture vertex.
uint64_t pair_key(unsigned vertex, unsigned texture_vertex)
{
    return uint64_t(vertex) << 32 | texture_vertex;
}
unsigned vertex_of(uint64_t pair)
{
    return unsigned(pair >> 32);
}
unsigned texture_vertex_of(uint64_t pair)
{
    return unsigned(pair & 0xFFFFFFFFu);
}

unsigned corner_texture(const SimplifySource& m, size_t face, int corner)
{
    return m.texture_faces.empty() ? 0 : m.texture_faces[face].t[corner];
}

// The triangles of one bone and one material, with a vertex per (vertex, texture vertex)
// pair. A material's edge is locked as a bone's is, so the faces of each material keep their
// outline.
struct Group
{
    std::vector<unsigned> faces;   // the mesh's faces, in order
    std::vector<uint64_t> pairs;   // per local vertex
    std::vector<float> positions;  // three per local vertex
    std::vector<unsigned> indices; // three per face, local
};

struct Groups
{
    std::vector<Group> groups;
    // Per face: its group, or -1 for a face spanning bones (kept as it is).
    std::vector<int> group_of;
};

// A vertex that other faces use too (a spanning triangle, another material's group) lies on
// the group's border wherever the surface is manifold, and the border is locked. Where it
// touches the others at the vertex alone, nothing would lock it: the group's faces around it
// are kept as they are instead, which puts it outside the group and its ring on the border.
void keep_shared_vertices(const SimplifySource& m, Groups& grouped)
{
    constexpr int unused = -2;
    std::vector<int> user(m.positions.size(), unused);
    std::vector<bool> shared(m.positions.size(), false);
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (unsigned v : m.faces[f].v)
        {
            if (user[v] == unused)
                user[v] = grouped.group_of[f];
            else if (user[v] != grouped.group_of[f])
                shared[v] = true;
        }
    std::unordered_map<uint64_t, int> edge_uses;
    for (size_t k = 0; k < grouped.groups.size(); ++k)
    {
        Group& g = grouped.groups[k];
        edge_uses.clear();
        for (unsigned f : g.faces)
            for (int c = 0; c < 3; ++c)
            {
                const unsigned a = m.faces[f].v[c], b = m.faces[f].v[(c + 1) % 3];
                ++edge_uses[pair_key(std::min(a, b), std::max(a, b))];
            }
        std::vector<bool> on_border(m.positions.size(), false);
        for (const auto& [edge, uses] : edge_uses)
            if (uses == 1)
                on_border[vertex_of(edge)] = on_border[texture_vertex_of(edge)] = true;
        std::vector<unsigned> kept;
        for (unsigned f : g.faces)
        {
            const Face& face = m.faces[f];
            const bool pinned = std::any_of(std::begin(face.v), std::end(face.v),
                                            [&](unsigned v) { return shared[v] && !on_border[v]; });
            if (pinned)
                grouped.group_of[f] = -1;
            else
                kept.push_back(f);
        }
        g.faces = std::move(kept);
    }
}

Groups group_faces(const SimplifySource& m)
{
    Groups out;
    out.group_of.assign(m.faces.size(), -1);
    std::map<std::pair<int, MtlID>, int> numbered;
    for (size_t f = 0; f < m.faces.size(); ++f)
    {
        const Face& face = m.faces[f];
        const int bone = m.bones[face.v[0]];
        if (m.bones[face.v[1]] != bone || m.bones[face.v[2]] != bone)
            continue;
        auto [at, added] = numbered.emplace(std::pair{bone, face.getMatID()}, int(out.groups.size()));
        if (added)
            out.groups.emplace_back();
        out.group_of[f] = at->second;
        out.groups[size_t(at->second)].faces.push_back(unsigned(f));
    }
    keep_shared_vertices(m, out);
    std::unordered_map<uint64_t, unsigned> local;
    for (Group& g : out.groups)
    {
        local.clear();
        for (unsigned f : g.faces)
            for (int c = 0; c < 3; ++c)
            {
                const unsigned v = m.faces[f].v[c];
                const uint64_t key = pair_key(v, corner_texture(m, f, c));
                auto [at, added] = local.emplace(key, unsigned(g.pairs.size()));
                if (added)
                {
                    g.pairs.push_back(key);
                    g.positions.insert(g.positions.end(),
                                       {m.positions[v].x, m.positions[v].y, m.positions[v].z});
                }
                g.indices.push_back(at->second);
            }
    }
    return out;
}

size_t distinct(std::vector<uint64_t>& keys)
{
    std::sort(keys.begin(), keys.end());
    return size_t(std::unique(keys.begin(), keys.end()) - keys.begin());
}

} // namespace

size_t split_vertex_pairs(const SimplifySource& m)
{
    std::vector<uint64_t> keys;
    keys.reserve(m.faces.size() * 3);
    std::vector<bool> used(m.positions.size(), false);
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (int c = 0; c < 3; ++c)
        {
            used[m.faces[f].v[c]] = true;
            keys.push_back(pair_key(m.faces[f].v[c], corner_texture(m, f, c)));
        }
    return distinct(keys) + size_t(std::count(used.begin(), used.end(), false));
}

namespace
{

// Every group simplified to the same share of its triangles.
struct Attempt
{
    std::vector<std::vector<unsigned>> indices; // per group, local
    size_t count = 0;
};

Attempt attempt(const SimplifySource& m, const Groups& grouped, double share)
{
    Attempt out;
    std::vector<uint64_t> keys;
    for (const Group& g : grouped.groups)
    {
        const size_t triangles = g.indices.size() / 3;
        const size_t target = size_t(double(triangles) * share) * 3;
        std::vector<unsigned> result(g.indices.size());
        // No error bound: the vertex count alone decides where to stop.
        result.resize(meshopt_simplify(result.data(), g.indices.data(), g.indices.size(), g.positions.data(),
                                       g.pairs.size(), 3 * sizeof(float), target, FLT_MAX,
                                       meshopt_SimplifyLockBorder, nullptr));
        for (unsigned i : result)
            keys.push_back(g.pairs[i]);
        out.indices.push_back(std::move(result));
    }
    for (size_t f = 0; f < m.faces.size(); ++f)
        if (grouped.group_of[f] < 0)
            for (int c = 0; c < 3; ++c)
                keys.push_back(pair_key(m.faces[f].v[c], corner_texture(m, f, c)));
    out.count = distinct(keys);
    return out;
}

Triangle3 triangle_of(const SimplifySource& m, const unsigned* v)
{
    return {m.positions[v[0]], m.positions[v[1]], m.positions[v[2]]};
}

double surface_error(const SimplifySource& m, const Groups& grouped, const Attempt& best)
{
    double error = 0;
    std::optional<SurfaceDistance> everything; // for a group simplified away, made when needed
    for (size_t k = 0; k < grouped.groups.size(); ++k)
    {
        const Group& g = grouped.groups[k];
        const std::vector<unsigned>& kept = best.indices[k];
        std::vector<Triangle3> simplified, original;
        for (size_t i = 0; i + 2 < kept.size(); i += 3)
            simplified.push_back({m.positions[vertex_of(g.pairs[kept[i]])],
                                  m.positions[vertex_of(g.pairs[kept[i + 1]])],
                                  m.positions[vertex_of(g.pairs[kept[i + 2]])]});
        if (simplified.size() * 3 == g.indices.size())
            continue; // the group is as it was
        for (unsigned f : g.faces)
            original.push_back(triangle_of(m, m.faces[f].v));
        const std::vector<Triangle3> centres = simplified;
        const SurfaceDistance to_result(std::move(simplified));
        if (to_result.empty() && !everything)
        {
            std::vector<Triangle3> all;
            for (size_t j = 0; j < grouped.groups.size(); ++j)
                for (size_t i = 0; i + 2 < best.indices[j].size(); i += 3)
                    all.push_back({m.positions[vertex_of(grouped.groups[j].pairs[best.indices[j][i]])],
                                   m.positions[vertex_of(grouped.groups[j].pairs[best.indices[j][i + 1]])],
                                   m.positions[vertex_of(grouped.groups[j].pairs[best.indices[j][i + 2]])]});
            for (size_t f = 0; f < m.faces.size(); ++f)
                if (grouped.group_of[f] < 0)
                    all.push_back(triangle_of(m, m.faces[f].v));
            everything.emplace(std::move(all));
        }
        const SurfaceDistance& result = to_result.empty() ? *everything : to_result;
        if (!result.empty())
            for (uint64_t pair : g.pairs)
                error = std::max(error, result.nearest(m.positions[vertex_of(pair)]));
        const SurfaceDistance to_original(std::move(original));
        for (const Triangle3& t : centres)
            for (const Point3& p : {(t[0] + t[1] + t[2]) / 3.0f, (t[0] + t[1]) * 0.5f, (t[1] + t[2]) * 0.5f,
                                    (t[2] + t[0]) * 0.5f})
                error = std::max(error, to_original.nearest(p));
    }
    return error;
}

// The faces of the best attempt, each group's in the place of its first face, renumbered over
// the vertices they use.
void build_result(const SimplifySource& m, const Groups& grouped, const Attempt& best, SimplifyResult& out)
{
    std::vector<bool> emitted(grouped.groups.size(), false);
    for (size_t f = 0; f < m.faces.size(); ++f)
    {
        const int k = grouped.group_of[f];
        if (k < 0)
        {
            out.faces.push_back(m.faces[f]);
            out.texture_faces.push_back(
                {{corner_texture(m, f, 0), corner_texture(m, f, 1), corner_texture(m, f, 2)}});
            continue;
        }
        if (emitted[size_t(k)])
            continue;
        emitted[size_t(k)] = true;
        const Group& g = grouped.groups[size_t(k)];
        const std::vector<unsigned>& kept = best.indices[size_t(k)];
        for (size_t i = 0; i + 2 < kept.size(); i += 3)
        {
            Face face = m.faces[f]; // the group's material and flags
            TVFace texture;
            for (int c = 0; c < 3; ++c)
            {
                face.v[c] = vertex_of(g.pairs[kept[i + size_t(c)]]);
                texture.t[c] = texture_vertex_of(g.pairs[kept[i + size_t(c)]]);
            }
            out.faces.push_back(face);
            out.texture_faces.push_back(texture);
        }
    }
    std::vector<unsigned> renumbered(m.positions.size(), ~0u);
    for (const Face& face : out.faces)
        for (unsigned v : face.v)
            renumbered[v] = 0;
    for (size_t v = 0; v < renumbered.size(); ++v)
        if (renumbered[v] == 0)
        {
            renumbered[v] = unsigned(out.kept.size());
            out.kept.push_back(unsigned(v));
        }
    for (Face& face : out.faces)
        for (unsigned& v : face.v)
            v = renumbered[v];
    if (m.texture_faces.empty())
        out.texture_faces.clear();
}

} // namespace

SimplifyResult simplify_mesh(const SimplifySource& mesh, size_t target)
{
    SimplifyResult out;
    out.before = out.after = split_vertex_pairs(mesh);
    if (out.before <= target)
        return out;
    const Groups grouped = group_faces(mesh);
    Attempt best = attempt(mesh, grouped, 0.0);
    if (best.count > target)
    {
        out.reached = false;
        out.after = best.count;
        return out;
    }
    double low = 0, high = 1;
    for (int step = 0; step < kSearchSteps; ++step)
    {
        const double share = (low + high) / 2;
        Attempt next = attempt(mesh, grouped, share);
        if (next.count <= target)
            low = share, best = std::move(next);
        else
            high = share;
    }
    out.changed = true;
    out.after = best.count;
    build_result(mesh, grouped, best, out);
    out.error = surface_error(mesh, grouped, best);
    return out;
}
