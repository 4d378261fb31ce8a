#pragma once
// A scene node.
#include "hostsdk/api.h"
#include "hostsdk/matrix3.h"
#include "hostsdk/hosttypes.h"
#include "hostsdk/object.h"

class Control;

class HOSTSDK_API INode
{
public:
    virtual ~INode();

    virtual int NumberOfChildren() = 0;
    // Child i, for i below NumberOfChildren(), in the host's order; null otherwise.
    virtual INode* GetChildNode(int i) = 0;
    // The parent; null for the scene root.
    virtual INode* GetParentNode() = 0;
    virtual int IsRootNode() = 0;
    virtual int IsHidden() = 0;
    // The node's name, 8-bit text; names need not be unique.
    virtual const char* GetName() = 0;

    // The top of the node's object pipeline, or null when it has none.
    virtual Object* GetObjectRef() = 0;
    // What the pipeline evaluates to at t; a hidden node gives an empty state unless
    // evalHidden is set. The object may be null.
    virtual ObjectState EvalWorldState(TimeValue t, int evalHidden = 1) = 0;

    // The node's world transform at t. valid, when given, is narrowed to the span over which
    // the answer holds.
    virtual Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr) = 0;
    // The transform controller, or null when the node has none.
    virtual Control* GetTMController() = 0;
};
