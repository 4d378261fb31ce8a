#include "host/scene/gridfill.h"

#include "host/scene/poolrun.h"
#include "host/scene/scene.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace
{

constexpr TimeValue kGridStep = 160;

// The grid steps a range reaches.
struct GridSpan
{
    size_t first = 0;
    size_t last = 0;
    size_t count() const { return last - first + 1; }
};

// False when the range reaches no grid step.
bool grid_span(Interval range, GridSpan& span)
{
    if (range.End() < 0 || range.End() < range.Start())
        return false;
    const TimeValue start = std::max<TimeValue>(range.Start(), 0);
    span.first = size_t((int64_t(start) + kGridStep - 1) / kGridStep);
    span.last = size_t(range.End() / kGridStep);
    return span.first <= span.last;
}

template <class Controller>
void mark_keys(const Controller* controller, const GridSpan& span, unsigned char* asked)
{
    for (size_t k = 0; controller && k < controller->keys().size(); ++k)
    {
        const TimeValue t = controller->keys()[k].time;
        if (t >= 0 && t % kGridStep == 0 && size_t(t / kGridStep) >= span.first &&
            size_t(t / kGridStep) <= span.last)
            asked[size_t(t / kGridStep) - span.first] = 1;
    }
}

// The steps the animation sampler asks a node's world transform at, by step from span.first:
// where it keys the node (the range's ends and the node's key times), and wherever a
// descendant is asked for, which needs the node's. Sparse keys fill little.
std::vector<std::vector<unsigned char>> asked_steps(const std::vector<SceneNode*>& nodes,
                                                    const GridSpan& span)
{
    std::vector<std::vector<unsigned char>> asked(nodes.size(), std::vector<unsigned char>(span.count()));
    std::unordered_map<const SceneNode*, size_t> index;
    for (size_t n = 0; n < nodes.size(); ++n)
        index.emplace(nodes[n], n);
    for (size_t n = nodes.size(); n-- > 0;)
    {
        unsigned char* steps = asked[n].data();
        steps[0] = steps[span.count() - 1] = 1;
        if (const TransformController* controller = nodes[n]->controller())
        {
            mark_keys(controller->position(), span, steps);
            mark_keys(controller->rotation(), span, steps);
            mark_keys(controller->scale(), span, steps);
        }
        // Children come after their parents, so a node's own are all in when it is reached.
        if (const SceneNode* parent = nodes[n]->parent())
        {
            unsigned char* above = asked[index.at(parent)].data();
            for (size_t s = 0; s < span.count(); ++s)
                above[s] |= steps[s];
        }
    }
    return asked;
}

} // namespace

bool fill_grid_world_transforms(Scene& scene, platform::WorkerPool* pool, const GridFillLimits& limits)
{
    GridSpan span;
    if (!grid_span(scene.GetAnimRange(), span))
        return false;
    // Parents come before their children: a node is added under a parent that exists.
    std::vector<SceneNode*> nodes{&scene.root()};
    for (size_t i = 0; i < scene.node_count(); ++i)
        nodes.push_back(&scene.node(i));
    const size_t room = span.last + 1;
    if (room > limits.memory_cap / sizeof(Matrix3) / nodes.size())
        return false;
    const std::vector<std::vector<unsigned char>> asked = asked_steps(nodes, span);
    size_t transforms = 0;
    for (const std::vector<unsigned char>& steps : asked)
        transforms += size_t(std::count(steps.begin(), steps.end(), 1));
    // Too few to share among threads: the sampler's own questions make them as cheaply (a
    // skeleton keyed at the range's ends alone asks two a bone).
    if (transforms < limits.parallel_from)
        return false;
    for (SceneNode* node : nodes)
        if (!node->make_grid_room(room))
        {
            for (SceneNode* made : nodes)
                made->make_grid_room(0);
            return false;
        }

    // A controller remembers where it last looked, so each node's local transforms are made by
    // one thread; the products then go by time, each thread down the tree at its own steps.
    auto locals = [&](size_t n)
    {
        for (size_t s = 0; s < span.count(); ++s)
            if (asked[n][s])
                nodes[n]->put_local_on_grid(span.first + s);
    };
    run_parts(pool, nodes.size(), locals);
    const size_t chunks = std::min<size_t>(pool ? pool->threads() + 1 : 1, span.count());
    auto worlds = [&](size_t c)
    {
        const size_t from = span.count() * c / chunks, to = span.count() * (c + 1) / chunks;
        for (size_t n = 0; n < nodes.size(); ++n)
            for (size_t s = from; s < to; ++s)
                if (asked[n][s])
                    nodes[n]->make_world_on_grid(span.first + s);
    };
    run_parts(pool, chunks, worlds);
    return true;
}
