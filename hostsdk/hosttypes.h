#pragma once
// Basic host types: time, handles, class identifiers and intervals.
#include "hostsdk/api.h"

// Host time in ticks, signed 32-bit. A second is always 4800 ticks, whatever the frame rate.
using TimeValue = int;
constexpr TimeValue TIME_TICKSPERSEC = 4800;

// Opaque window and module handles: the same void* handles the platform layer passes around.
using HWND = void*;
using HINSTANCE = void*;

// A super class identifier (what kind of plug-in or object a class is).
using SClass_ID = unsigned int;
constexpr SClass_ID GEN_DERIVOB_CLASS_ID = 0x0002; // a derived object (an object with modifiers)
constexpr SClass_ID GEOMOBJECT_CLASS_ID = 0x0010;  // a geometric object
constexpr SClass_ID HELPER_CLASS_ID = 0x0070;      // a helper (a dummy, a point)
constexpr SClass_ID OSM_CLASS_ID = 0x0810;         // an object-space modifier
constexpr SClass_ID SCENE_EXPORT_CLASS_ID = 0x0A20;

// A class identifier: two words, the first one first.
class Class_ID
{
public:
    constexpr Class_ID() = default;
    constexpr Class_ID(unsigned int a, unsigned int b) : a_(a), b_(b) {}
    constexpr unsigned int PartA() const { return a_; }
    constexpr unsigned int PartB() const { return b_; }
    constexpr bool operator==(const Class_ID& other) const { return a_ == other.a_ && b_ == other.b_; }
    constexpr bool operator!=(const Class_ID& other) const { return !(*this == other); }

private:
    unsigned int a_ = 0xFFFFFFFFu;
    unsigned int b_ = 0xFFFFFFFFu;
};

// The triangle-mesh object class every geometric object can be converted to.
constexpr unsigned int TRIOBJ_CLASS_ID = 9;
constexpr Class_ID triObjectClassID(TRIOBJ_CLASS_ID, 0);

// A span of time, both ends inclusive.
class Interval
{
public:
    constexpr Interval() = default;
    constexpr Interval(TimeValue start, TimeValue end) : start_(start), end_(end) {}
    constexpr TimeValue Start() const { return start_; }
    constexpr TimeValue End() const { return end_; }
    constexpr void Set(TimeValue start, TimeValue end)
    {
        start_ = start;
        end_ = end;
    }
    constexpr bool InInterval(TimeValue t) const { return start_ <= t && t <= end_; }

private:
    TimeValue start_ = 0;
    TimeValue end_ = 0;
};
