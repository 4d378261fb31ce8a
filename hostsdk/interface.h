#pragma once
// The host's interface to a plug-in during an export.
#include "hostsdk/api.h"
#include "hostsdk/hosttypes.h"

class INode;

class HOSTSDK_API Interface
{
public:
    virtual ~Interface();

    virtual INode* GetRootNode() = 0;
    virtual HWND GetMAXHWnd() = 0;
    // Start and end ticks of the animation, both inclusive.
    virtual Interval GetAnimRange() = 0;
};

// The export-specific interface handed to DoExport. This host offers nothing through it.
class HOSTSDK_API ExpInterface
{
public:
    virtual ~ExpInterface();
};
