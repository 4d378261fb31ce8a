#pragma once
// Animation controllers.
#include "hostsdk/api.h"
#include "hostsdk/hosttypes.h"

// Flags of IsKeyAtTime: which kinds of key count.
constexpr unsigned int KEYAT_POSITION = 1u;
constexpr unsigned int KEYAT_ROTATION = 2u;
constexpr unsigned int KEYAT_SCALE = 4u;

class HOSTSDK_API Control
{
public:
    virtual ~Control();

    // The sub-controllers of a transform controller; null when it has none of that kind
    // (and always null for a controller that is not a transform controller).
    virtual Control* GetPositionController() = 0;
    virtual Control* GetRotationController() = 0;
    virtual Control* GetScaleController() = 0;

    // True when the controller has a key exactly at t of a kind flags asks for
    // (KEYAT_POSITION | KEYAT_ROTATION | KEYAT_SCALE, 7, asks for every kind).
    virtual int IsKeyAtTime(TimeValue t, unsigned int flags) = 0;
};
