/*
 * Implements how pipeline objects convert to triangles and how they are released. Conversion
 * yields either an object the scene still owns or a fresh copy the caller must give back, and
 * DeleteThis tells them apart, recording both cases in the shared ledger.
 */
#include "host/scene/sceneobject.h"

SceneTriObject::SceneTriObject(SceneMesh mesh, std::shared_ptr<ObjectLedger> ledger, bool caller_owned)
    : mesh_(std::move(mesh)), ledger_(std::move(ledger)), caller_owned_(caller_owned)
{
    if (caller_owned_)
        ++ledger_->live_copies;
}

SceneTriObject::~SceneTriObject() = default;

Object* SceneTriObject::ConvertToType(TimeValue, Class_ID cls)
{
    // The result may be the object itself, so a caller compares it with the original before
    // releasing it.
    return cls == triObjectClassID ? this : nullptr;
}

void SceneTriObject::DeleteThis()
{
    if (!caller_owned_)
    {
        ++ledger_->bad_releases;
        return;
    }
    // The count drops here and not in the destructor, and before delete, because ledger_ is a
    // member.
    --ledger_->live_copies;
    delete this;
}

ScenePolyObject::ScenePolyObject(SceneMesh mesh, std::shared_ptr<ObjectLedger> ledger)
    : mesh_(std::move(mesh)), ledger_(std::move(ledger))
{
}

Object* ScenePolyObject::ConvertToType(TimeValue, Class_ID cls)
{
    if (cls != triObjectClassID)
        return nullptr;
    // The copy has its own mesh, so editing it leaves this object unchanged.
    return new SceneTriObject(mesh_, ledger_, true);
}

void ScenePolyObject::DeleteThis()
{
    ++ledger_->bad_releases;
}

SceneHelperObject::SceneHelperObject(std::shared_ptr<ObjectLedger> ledger) : ledger_(std::move(ledger)) {}

void SceneHelperObject::DeleteThis()
{
    ++ledger_->bad_releases;
}

SceneDerivedObject::SceneDerivedObject(std::unique_ptr<Object> below, std::shared_ptr<ObjectLedger> ledger)
    : below_(std::move(below)), ledger_(std::move(ledger))
{
}

Modifier& SceneDerivedObject::add_modifier(std::unique_ptr<Modifier> modifier)
{
    modifiers_.push_back(std::move(modifier));
    // The reference survives later additions, since the vector moves only the owning pointers.
    return *modifiers_.back();
}

Object* SceneDerivedObject::ConvertToType(TimeValue t, Class_ID cls)
{
    return below_ ? below_->ConvertToType(t, cls) : nullptr;
}

void SceneDerivedObject::DeleteThis()
{
    ++ledger_->bad_releases;
}

Modifier* SceneDerivedObject::GetModifier(int i)
{
    return i >= 0 && size_t(i) < modifiers_.size() ? modifiers_[size_t(i)].get() : nullptr;
}
