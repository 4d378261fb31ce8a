/*
 * Answers an exporter's skin queries from the data stored in the modifier and keeps count of what
 * is still handed out. A caller goes from GetInterface to a context, and from there to one vertex
 * interface per skin vertex. All three layers share the modifier's counters, and a refused query
 * changes none of them. Contexts and vertices are allocated per request, while the export object
 * lives as long as the modifier.
 */
#include "host/scene/physique.h"

#include <algorithm>

class PhysiqueModifier::RigidVertex final : public IPhyRigidVertex
{
public:
    explicit RigidVertex(const PhysiqueVertex& v) : vertex_(v) {}
    unsigned int GetVertexType() override { return RIGID_TYPE; }
    INode* GetNode() override { return vertex_.bone; }
    Point3 GetOffsetVector() override { return vertex_.offset; }

private:
    // A copy, so later edits to the modifier's vertex list do not reach an interface already
    // handed out.
    PhysiqueVertex vertex_;
};

class PhysiqueModifier::Context final : public IPhyContextExport
{
public:
    explicit Context(PhysiqueModifier& owner) : owner_(owner) {}
    ~Context() override
    {
        // Vertex interfaces never given back are freed with their context (still counted).
        for (RigidVertex* v : handed_out_)
            delete v;
    }

    void ConvertToRigid(int rigid) override
    {
        if (rigid)
            owner_.converted_to_rigid_ = true;
    }
    int GetNumberVertices() override { return int(owner_.vertices.size()); }

    IPhyVertexExport* GetVertexInterface(int i, unsigned int type) override
    {
        if (type != RIGID_TYPE || i < 0 || size_t(i) >= owner_.vertices.size() || !owner_.vertices[size_t(i)])
            return nullptr;
        auto* vertex = new RigidVertex(*owner_.vertices[size_t(i)]);
        handed_out_.push_back(vertex);
        ++owner_.outstanding_;
        return vertex;
    }

    void ReleaseVertexInterface(IPhyVertexExport* vertex) override
    {
        // The pointer is only compared until it is found here, so a vertex of another context
        // counts as a bad release and is not deleted.
        auto at = std::find(handed_out_.begin(), handed_out_.end(), vertex);
        if (at == handed_out_.end())
        {
            ++owner_.bad_releases_;
            return;
        }
        // Swap-and-pop: releases in any order stay cheap.
        *at = handed_out_.back();
        handed_out_.pop_back();
        delete static_cast<RigidVertex*>(vertex);
        --owner_.outstanding_;
    }

private:
    PhysiqueModifier& owner_;
    std::vector<RigidVertex*> handed_out_;
};

class PhysiqueModifier::Export final : public IPhysiqueExport
{
public:
    explicit Export(PhysiqueModifier& owner) : owner_(owner) {}
    ~Export() override
    {
        for (Context* c : contexts_)
            delete c;
    }

    IPhyContextExport* GetContextInterface(INode* node) override
    {
        if (!owner_.offers_context || (owner_.skinned_node && node != owner_.skinned_node))
            return nullptr;
        auto* context = new Context(owner_);
        contexts_.push_back(context);
        ++owner_.outstanding_;
        return context;
    }

    void ReleaseContextInterface(IPhyContextExport* context) override
    {
        auto at = std::find(contexts_.begin(), contexts_.end(), context);
        if (at == contexts_.end())
        {
            ++owner_.bad_releases_;
            return;
        }
        contexts_.erase(at);
        // Deletes the context's unreturned vertices too, but the count drops by one only: with two
        // vertices still out, those two stay counted.
        delete static_cast<Context*>(context);
        --owner_.outstanding_;
    }

    int GetInitNodeTM(INode* node, Matrix3& tm) override
    {
        auto at = owner_.binds_.find(node);
        if (at == owner_.binds_.end())
            return 1;
        // Written only when a bind exists; otherwise the caller's matrix is left as it was.
        tm = at->second;
        return 0;
    }

private:
    PhysiqueModifier& owner_;
    std::vector<Context*> contexts_;
};

PhysiqueModifier::PhysiqueModifier() : export_(std::make_unique<Export>(*this)) {}

// Defined here because unique_ptr needs the complete Export type to delete it.
PhysiqueModifier::~PhysiqueModifier() = default;

void* PhysiqueModifier::GetInterface(InterfaceID id)
{
    if (id != I_PHYINTERFACE || !offers_export_interface)
        return nullptr;
    ++outstanding_;
    // Every call returns the same pointer, so only this separate count can tell a second release
    // from a valid one.
    ++exports_outstanding_;
    return static_cast<IPhysiqueExport*>(export_.get());
}

void PhysiqueModifier::ReleaseInterface(InterfaceID id, void* i)
{
    if (id != I_PHYINTERFACE || i != static_cast<IPhysiqueExport*>(export_.get()) ||
        exports_outstanding_ <= 0)
    {
        ++bad_releases_;
        return;
    }
    --exports_outstanding_;
    --outstanding_;
}
