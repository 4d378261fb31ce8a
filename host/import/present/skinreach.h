#pragma once
// How far a plan's mesh reaches from its bones (host/scene/bonereach.h), measured from the
// source's vertices placed as the weld places them: each at its heaviest joint (the skeleton's
// root for a vertex without weights), through that joint's placement, in the bind pose.
#include "host/import/present/importskin.h"
#include "host/import/present/skinbinds.h"
#include "host/scene/bonereach.h"

BoneReach measure_reach(const source::Description& description, const SkinPlan& plan, const Binds& binds,
                        const HostNodes& host, const AxisConversion& axes);
