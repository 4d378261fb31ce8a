#pragma once
// Scene objects, the modifier pipeline and the triangle object.
#include "hostsdk/api.h"
#include "hostsdk/hosttypes.h"

class Mesh;
class Object;

// What a node's pipeline evaluates to at a time. obj is owned by the host.
class ObjectState
{
public:
    ObjectState() = default;
    explicit ObjectState(Object* o) : obj(o) {}
    Object* obj = nullptr;
};

class HOSTSDK_API Object
{
public:
    virtual ~Object();

    virtual SClass_ID SuperClassID() = 0;
    virtual Class_ID ClassID() = 0;

    // Whether the object can be turned into an object of class cls (triObjectClassID).
    virtual int CanConvertToType(Class_ID cls) = 0;
    // The object as class cls at time t. When the result is not this object itself it is a
    // new object that the caller owns and gives back with DeleteThis().
    virtual Object* ConvertToType(TimeValue t, Class_ID cls) = 0;

    // Gives an object that the caller owns back to the host, which frees it. A plug-in never
    // deletes a host object itself.
    virtual void DeleteThis() = 0;
};

// Interface ids a modifier may answer GetInterface with.
using InterfaceID = unsigned int;

class HOSTSDK_API Modifier
{
public:
    virtual ~Modifier();

    virtual Class_ID ClassID() = 0;
    // An interface of this modifier, or null when it has none with that id. Whatever is
    // returned is given back with ReleaseInterface and the same id.
    virtual void* GetInterface(InterfaceID id) = 0;
    virtual void ReleaseInterface(InterfaceID id, void* i) = 0;
};

// An object with modifiers applied to the object below it (super class GEN_DERIVOB_CLASS_ID).
class HOSTSDK_API IDerivedObject : public Object
{
public:
    ~IDerivedObject() override;

    SClass_ID SuperClassID() override { return GEN_DERIVOB_CLASS_ID; }

    virtual int NumModifiers() = 0;
    // Modifier i, top of the stack first.
    virtual Modifier* GetModifier(int i) = 0;
    // The object the modifiers apply to (itself possibly a derived object).
    virtual Object* GetObjRef() = 0;
};

// A triangle mesh object: class triObjectClassID.
class HOSTSDK_API TriObject : public Object
{
public:
    ~TriObject() override;

    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    Class_ID ClassID() override { return triObjectClassID; }

    virtual Mesh& GetMesh() = 0;
};
