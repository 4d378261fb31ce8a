#pragma once
// The skinning modifier's export interfaces.
//
// The skinning modifier (class PHYSIQUE_CLASS_ID) hands out its export interface for the id
// I_PHYINTERFACE through Modifier::GetInterface. The export interface gives the bind (initial)
// transform of a node and, per skinned node, a context interface; the context gives one vertex
// interface per vertex; a rigid vertex names its one bone and its offset in that bone's space.
// Every interface handed out is given back through the matching release operation.
#include "hostsdk/api.h"
#include "hostsdk/matrix3.h"
#include "hostsdk/hosttypes.h"
#include "hostsdk/object.h"
#include "hostsdk/point3.h"

class INode;

constexpr Class_ID PHYSIQUE_CLASS_ID(0x00000100, 0x00000000);
constexpr InterfaceID I_PHYINTERFACE = 0x00100100;

// Vertex interface types: what GetVertexInterface is asked for and GetVertexType answers.
constexpr unsigned int RIGID_TYPE = 1u;

class HOSTSDK_API IPhyVertexExport
{
public:
    virtual ~IPhyVertexExport();
    virtual unsigned int GetVertexType() = 0;
};

class HOSTSDK_API IPhyRigidVertex : public IPhyVertexExport
{
public:
    ~IPhyRigidVertex() override;
    // The bone the vertex is bound to (null when it is bound to none).
    virtual INode* GetNode() = 0;
    // The vertex position in the bone's local space at the bind pose.
    virtual Point3 GetOffsetVector() = 0;
};

class HOSTSDK_API IPhyContextExport
{
public:
    virtual ~IPhyContextExport();

    // Asks for every vertex to be bound to exactly one bone (rigid) when set.
    virtual void ConvertToRigid(int rigid) = 0;
    virtual int GetNumberVertices() = 0;
    // The interface of vertex i of the given type (RIGID_TYPE), or null; given back with
    // ReleaseVertexInterface.
    virtual IPhyVertexExport* GetVertexInterface(int i, unsigned int type) = 0;
    virtual void ReleaseVertexInterface(IPhyVertexExport* vertex) = 0;
};

class HOSTSDK_API IPhysiqueExport
{
public:
    virtual ~IPhysiqueExport();

    // The context of a skinned node, or null; given back with ReleaseContextInterface.
    virtual IPhyContextExport* GetContextInterface(INode* node) = 0;
    virtual void ReleaseContextInterface(IPhyContextExport* context) = 0;

    // The node's world transform at the bind pose into tm: 0 when a transform was returned,
    // non-zero (tm untouched) when the node is not one of the skin's bones.
    virtual int GetInitNodeTM(INode* node, Matrix3& tm) = 0;
};
