#pragma once
// The scene model's skinning modifier.
//
// Every answer is data: whether the export interface and the context are offered at all, the
// bind transform of each bone (a node without one answers the bind query with 1), and one
// entry per skin vertex: its bone and offset, or none (no vertex interface for it). The
// vertex count is the skin's own and need not match the mesh's. Every interface handed out
// is counted until it is given back, so a test can check that an exporter released each one
// exactly once.
#include "host/scene/bonereach.h"
#include "hostsdk/physique.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

struct PhysiqueVertex
{
    INode* bone = nullptr;
    Point3 offset;
};

class PhysiqueModifier final : public Modifier
{
public:
    PhysiqueModifier();
    ~PhysiqueModifier() override;

    // The answers.
    bool offers_export_interface = true;
    bool offers_context = true;
    // The node the skin is applied to: the context is given for it only (null: for any node).
    INode* skinned_node = nullptr;
    // One entry per skin vertex; an empty entry has no vertex interface.
    std::vector<std::optional<PhysiqueVertex>> vertices;
    void set_bind(INode* node, const Matrix3& tm) { binds_[node] = tm; }
    bool has_bind(INode* node) const { return binds_.count(node) != 0; }
    // How far the mesh reaches from its bones, for the host's key reduction (left empty where
    // no reduction is asked for).
    BoneReach reach;

    // What the exporter did.
    bool converted_to_rigid() const { return converted_to_rigid_; }
    // Interfaces (export, contexts, vertices) handed out and not yet given back.
    int outstanding_interfaces() const { return outstanding_; }
    // Releases of something this modifier did not hand out (or gave back already).
    int bad_releases() const { return bad_releases_; }

    Class_ID ClassID() override { return PHYSIQUE_CLASS_ID; }
    void* GetInterface(InterfaceID id) override;
    void ReleaseInterface(InterfaceID id, void* i) override;

private:
    class Export;
    class Context;
    class RigidVertex;

    std::unordered_map<INode*, Matrix3> binds_;
    std::unique_ptr<Export> export_;
    bool converted_to_rigid_ = false;
    int outstanding_ = 0;
    int exports_outstanding_ = 0;
    int bad_releases_ = 0;
};
