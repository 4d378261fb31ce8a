#include "host/scene/scenenode.h"

#include <algorithm>

namespace
{

// The animation sampler's step, 1/30 s, and how many steps from 0 the array holds (about
// 9.7 hours); later times go to the map.
constexpr TimeValue kGridStep = 160;
constexpr TimeValue kGridSteps = TimeValue(1) << 20;

} // namespace

SceneNode::SceneNode(std::string name, SceneNode* parent) : name_(std::move(name)), parent_(parent)
{
    if (parent_)
        parent_->children_.push_back(this);
}

SceneNode::~SceneNode() = default;

void SceneNode::set_rest_transform(const Point3& position, const Quat& rotation, const Point3& scale)
{
    rest_position_ = position;
    rest_rotation_ = rotation;
    rest_scale_ = scale;
    drop_cached_transforms();
}

TransformController* SceneNode::edit_controller()
{
    drop_cached_transforms();
    return controller_.get();
}

void SceneNode::set_controller(std::unique_ptr<TransformController> controller)
{
    controller_ = std::move(controller);
    drop_cached_transforms();
}

void SceneNode::set_object(std::unique_ptr<Object> object)
{
    object_ = std::move(object);
}

Matrix3 SceneNode::local_tm(TimeValue t) const
{
    Point3 position = rest_position_;
    Quat rotation = rest_rotation_;
    Point3 scale = rest_scale_;
    if (controller_)
    {
        if (controller_->position())
            position = controller_->position()->value_at(t, rest_position_);
        if (controller_->rotation())
            rotation = controller_->rotation()->value_at(t, rest_rotation_);
        if (controller_->scale())
            scale = controller_->scale()->value_at(t, rest_scale_);
    }
    Matrix3 turn;
    rotation.MakeMatrix(turn);
    if (scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f)
        return ScaleMatrix(scale) * turn * TransMatrix(position);
    // A unit scale (every imported node: scale is baked out) makes the two products copies,
    // but for their last term: adding zero turns a -0 into +0. Doing just that gives the same
    // bits and flags without the products, which the animation sampler pays at every key. The
    // flags are the products' (a scale matrix claims no translation or rotation, a translation
    // no rotation or scale): only a turn that is the identity leaves one, its rotation's.
    Matrix3 local = turn;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            local.m[r][c] = static_cast<float>(double(turn.m[r][c]) + 0.0);
    local.SetTrans(Point3(static_cast<float>(double(position.x) + 0.0),
                          static_cast<float>(double(position.y) + 0.0),
                          static_cast<float>(double(position.z) + 0.0)));
    local.SetFlags(turn.GetFlags() & ROT_IDENT);
    return local;
}

Matrix3 SceneNode::evaluate_world_tm(TimeValue t) const
{
    if (!parent_)
        return Matrix3(1);
    return local_tm(t) * parent_->evaluate_world_tm(t);
}

Matrix3 SceneNode::world_tm(TimeValue t) const
{
    const bool on_grid = t >= 0 && t % kGridStep == 0 && t / kGridStep < kGridSteps;
    const size_t step = on_grid ? size_t(t / kGridStep) : 0;
    Matrix3 world;
    if (on_grid && grid_world_.find(step, world))
        return world;
    // A node without children is no one's parent: its world transform is asked for once per
    // time (by the sampler, for the node itself), so holding it would only take memory.
    if (children_.empty())
        return parent_ ? local_tm(t) * parent_->world_tm(t) : Matrix3(1);
    if (on_grid && grid_world_.room() == 0)
        grid_world_.make_room(std::max(step + 1, std::min(expected_grid_times_, size_t(kGridSteps))));
    // A time past the range's room goes to the map below.
    if (on_grid && step < grid_world_.room())
    {
        world = parent_ ? local_tm(t) * parent_->world_tm(t) : Matrix3(1);
        grid_world_.put(step, world);
        return world;
    }
    auto at = world_cache_.find(t);
    if (at != world_cache_.end())
        return at->second;
    world = parent_ ? local_tm(t) * parent_->world_tm(t) : Matrix3(1);
    world_cache_.emplace(t, world);
    return world;
}

bool SceneNode::make_grid_room(size_t count)
{
    // Later times are held in the map.
    if (count > size_t(kGridSteps))
        return false;
    return grid_world_.make_room(count);
}

void SceneNode::put_local_on_grid(size_t step)
{
    grid_world_.write(step, parent_ ? local_tm(TimeValue(step) * kGridStep) : Matrix3(1));
}

void SceneNode::make_world_on_grid(size_t step)
{
    if (parent_)
        grid_world_.write(step, grid_world_.read(step) * parent_->grid_world_.read(step));
    grid_world_.mark(step);
}

void SceneNode::drop_cached_transforms()
{
    world_cache_.clear();
    grid_world_.release();
    for (SceneNode* child : children_)
        child->drop_cached_transforms();
}

INode* SceneNode::GetChildNode(int i)
{
    return i >= 0 && size_t(i) < children_.size() ? children_[size_t(i)] : nullptr;
}

ObjectState SceneNode::EvalWorldState(TimeValue, int evalHidden)
{
    if (hidden_ && !evalHidden)
        return ObjectState();
    // Modifiers do not change geometry in this host: the pipeline evaluates to its base object.
    Object* object = object_.get();
    while (object && object->SuperClassID() == GEN_DERIVOB_CLASS_ID)
        object = static_cast<IDerivedObject*>(object)->GetObjRef();
    return ObjectState(object);
}

Matrix3 SceneNode::GetNodeTM(TimeValue t, Interval* valid)
{
    if (valid)
        valid->Set(t, t);
    return world_tm(t);
}
