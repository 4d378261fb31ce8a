#pragma once
// The objects a node's pipeline can hold.
//
// SceneTriObject   a triangle mesh object; converting it to triangles gives the object itself.
// ScenePolyObject  a geometric object that is not kept as triangles; each conversion makes a
//                  new SceneTriObject that the caller gives back with DeleteThis().
// SceneHelperObject an object with no geometry; it cannot be converted.
// SceneDerivedObject modifiers over the object below it; it converts as that object does.
// SceneModifier    a modifier with a class id and no interfaces.
//
// The scene owns every object in its nodes' pipelines; DeleteThis() on one of those is a
// caller's mistake that is counted in the ledger and otherwise ignored. The ledger also counts
// conversion copies not yet given back, so tests can see an object leaked or released twice.
#include "host/scene/scenemesh.h"
#include "hostsdk/object.h"

#include <memory>
#include <vector>

struct ObjectLedger
{
    int live_copies = 0;  // conversion copies handed out and not yet released
    int bad_releases = 0; // DeleteThis() on an object the scene owns
};

// The class id this host gives its polygon objects.
constexpr Class_ID polyObjectClassID(0x51b20001, 0);
constexpr Class_ID helperObjectClassID(0x51b20002, 0);
constexpr Class_ID derivedObjectClassID(0x51b20003, 0);

class SceneTriObject final : public TriObject
{
public:
    SceneTriObject(SceneMesh mesh, std::shared_ptr<ObjectLedger> ledger, bool caller_owned = false);
    ~SceneTriObject() override;

    SceneMesh& mesh() { return mesh_; }

    int CanConvertToType(Class_ID cls) override { return cls == triObjectClassID; }
    Object* ConvertToType(TimeValue t, Class_ID cls) override;
    void DeleteThis() override;
    Mesh& GetMesh() override { return mesh_; }

private:
    SceneMesh mesh_;
    std::shared_ptr<ObjectLedger> ledger_;
    bool caller_owned_;
};

class ScenePolyObject final : public Object
{
public:
    ScenePolyObject(SceneMesh mesh, std::shared_ptr<ObjectLedger> ledger);

    SceneMesh& mesh() { return mesh_; }

    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    Class_ID ClassID() override { return polyObjectClassID; }
    int CanConvertToType(Class_ID cls) override { return cls == triObjectClassID; }
    Object* ConvertToType(TimeValue t, Class_ID cls) override;
    void DeleteThis() override;

private:
    SceneMesh mesh_;
    std::shared_ptr<ObjectLedger> ledger_;
};

class SceneHelperObject final : public Object
{
public:
    explicit SceneHelperObject(std::shared_ptr<ObjectLedger> ledger);

    SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
    Class_ID ClassID() override { return helperObjectClassID; }
    int CanConvertToType(Class_ID) override { return 0; }
    Object* ConvertToType(TimeValue, Class_ID) override { return nullptr; }
    void DeleteThis() override;

private:
    std::shared_ptr<ObjectLedger> ledger_;
};

class SceneDerivedObject final : public IDerivedObject
{
public:
    // below may be null (a pipeline with nothing under its modifiers).
    SceneDerivedObject(std::unique_ptr<Object> below, std::shared_ptr<ObjectLedger> ledger);

    // Appends a modifier at the bottom of the stack (index NumModifiers()).
    Modifier& add_modifier(std::unique_ptr<Modifier> modifier);

    Class_ID ClassID() override { return derivedObjectClassID; }
    int CanConvertToType(Class_ID cls) override { return below_ && below_->CanConvertToType(cls); }
    Object* ConvertToType(TimeValue t, Class_ID cls) override;
    void DeleteThis() override;
    int NumModifiers() override { return int(modifiers_.size()); }
    Modifier* GetModifier(int i) override;
    Object* GetObjRef() override { return below_.get(); }

private:
    std::unique_ptr<Object> below_;
    std::vector<std::unique_ptr<Modifier>> modifiers_;
    std::shared_ptr<ObjectLedger> ledger_;
};

class SceneModifier final : public Modifier
{
public:
    explicit SceneModifier(Class_ID id) : id_(id) {}
    Class_ID ClassID() override { return id_; }
    void* GetInterface(InterfaceID) override { return nullptr; }
    void ReleaseInterface(InterfaceID, void*) override {}

private:
    Class_ID id_;
};
