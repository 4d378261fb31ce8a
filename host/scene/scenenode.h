#pragma once
// A node of the scene model.
//
// A node has a name (names need not be unique), a parent (the scene root has none), children
// in the order they were added, a hidden flag, a rest local transform (position, rotation,
// scale), an optional transform controller and an optional object pipeline.
//
// Local transform at t: ScaleMatrix(s) * rotation(q) * TransMatrix(p), row-vector order, where
// each part comes from its sub-controller's keys, or the rest value when the node has no
// controller, lacks that sub-controller or the sub-controller has no keys. The world transform
// is the local transform times the parent's world transform; the root's is the identity.
//
// World transforms are cached per (node, time): the animation sampler asks for a bone and its
// parent at every key time, and with the cache every ancestor is evaluated once per time. A
// node without children is not cached as it is asked: nothing asks for it as a parent.
// Times on the sampler's grid (whole 1/30 s from 0) are held by step (gridtransforms.h), any
// other time in a map. The scene tells every node how many grid times its range holds, so that
// the room is taken once for the whole range; a step is touched only when it is filled.
// Before an animation export the host may fill every node's grid steps at once, leaves too
// (gridfill.h), with the same operations in the same order as the lazy cache, so the answers'
// bits are the same either way.
// Every edit goes through this class and drops the cached transforms of the node and its
// descendants, so a cached value always equals direct evaluation.
#include "host/scene/gridtransforms.h"
#include "host/scene/scenecontrol.h"
#include "hostsdk/inode.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Scene;

class SceneNode final : public INode
{
public:
    SceneNode(std::string name, SceneNode* parent);
    ~SceneNode() override;
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    const std::string& name() const { return name_; }
    SceneNode* parent() const { return parent_; }
    const std::vector<SceneNode*>& children() const { return children_; }
    bool hidden() const { return hidden_; }
    void set_hidden(bool hidden) { hidden_ = hidden; }

    const Point3& rest_position() const { return rest_position_; }
    const Quat& rest_rotation() const { return rest_rotation_; }
    const Point3& rest_scale() const { return rest_scale_; }
    void set_rest_transform(const Point3& position, const Quat& rotation, const Point3& scale);

    // The controller, or null when the node has none.
    const TransformController* controller() const { return controller_.get(); }
    // For editing keys or sub-controllers; drops the cached world transforms.
    TransformController* edit_controller();
    // Null removes the controller.
    void set_controller(std::unique_ptr<TransformController> controller);

    // The top of the object pipeline (null: none); the node owns it.
    Object* object() const { return object_.get(); }
    void set_object(std::unique_ptr<Object> object);

    Matrix3 local_tm(TimeValue t) const;
    // The world transform without the cache: every ancestor evaluated afresh.
    Matrix3 evaluate_world_tm(TimeValue t) const;
    // The world transform, cached per time.
    Matrix3 world_tm(TimeValue t) const;
    // How many grid times from 0 the scene's range reaches: the size the cache is made with.
    void expect_grid_times(size_t count) { expected_grid_times_ = count; }

    // The steps of a fill of the grid cache (gridfill.h). make_grid_room drops what the cache
    // holds and takes room for steps 0 to count - 1 (false: no memory). put_local_on_grid
    // writes local_tm at a step, which needs the node's controller to itself;
    // make_world_on_grid turns it into the world transform and marks it held, which needs the
    // parent's step done. The step must lie inside the room.
    bool make_grid_room(size_t count);
    void put_local_on_grid(size_t step);
    void make_world_on_grid(size_t step);

    int NumberOfChildren() override { return int(children_.size()); }
    INode* GetChildNode(int i) override;
    INode* GetParentNode() override { return parent_; }
    int IsRootNode() override { return parent_ == nullptr; }
    int IsHidden() override { return hidden_; }
    const char* GetName() override { return name_.c_str(); }
    Object* GetObjectRef() override { return object_.get(); }
    ObjectState EvalWorldState(TimeValue t, int evalHidden = 1) override;
    Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr) override;
    Control* GetTMController() override { return controller_.get(); }

private:
    friend class Scene;
    void drop_cached_transforms();

    std::string name_;
    SceneNode* parent_;
    std::vector<SceneNode*> children_;
    bool hidden_ = false;
    Point3 rest_position_;
    Quat rest_rotation_;
    Point3 rest_scale_{1.0f, 1.0f, 1.0f};
    std::unique_ptr<TransformController> controller_;
    std::unique_ptr<Object> object_;
    mutable GridTransforms grid_world_;
    mutable std::unordered_map<TimeValue, Matrix3> world_cache_;
    size_t expected_grid_times_ = 0;
};
