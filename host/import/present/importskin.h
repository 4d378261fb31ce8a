#pragma once
// Skinned meshes of a scene description as the host holds them: one triangle mesh per mesh
// node under a Physique modifier.
//
// All skinned primitives of one node's mesh become one host mesh, as the modelling host shows
// one object with a material per face: the material id of a face is the rank of its
// primitive's material among the node's materials, in the order they first appear. Unskinned
// primitives of a skinned node are left out (with a warning).
//
// Binding: each vertex is bound rigidly to its heaviest joint (zero weights ignored; ties go
// to the lowest joint index, the skin's joint order). Vertices are welded by position and
// joint only, so a corner's texture coordinate lives in the texture faces and the texture
// vertices, a topology of its own. Each welded vertex carries one render normal: the
// normalised mean of the distinct normals of the corners welded into it.
//
// Space: the mesh is stored in world space at bind (as stored, or through the mesh node's
// world transform at rest where the description's bind shape says so), and the mesh node is
// pinned at the world origin. Bind transforms are the skin's bind matrices in world space,
// scale removed; offsets are in the joint's local space at bind. Every node between the
// skeleton's root (the nearest node holding every joint) and a joint answers the bind query
// too, with its bind-pose world transform (its rest offset to the joint below), so the bones
// form one tree.
#include "host/import/description/description.h"
#include "host/import/description/importoptions.h"
#include "host/import/present/importaxes.h"
#include "host/import/present/importnodes.h"
#include "host/import/present/skinplan.h"

#include <vector>

class Scene;

// The skinned mesh nodes and their joints, with a host parent for each that holds the whole
// skeleton (the source parent when it does, otherwise the nearest ancestor of it that does).
// The table is not changed: place_skins gives each plan its host node.
//
// A node whose primitives are weighted to joints of separate skeletons (roots of which none
// holds another; Assimp gives one skin to all the meshes of a node) gets one plan per
// skeleton, each with the primitives and joints of that skeleton, since a file pair holds
// one skeleton only (skeletons.h).
//
// With `join_nested`, a skin inside another skin's skeleton takes that skeleton's root
// (skinnest.h).
std::vector<SkinPlan> plan_skins(const source::Description& description, const NodeTable& table,
                                 bool join_nested, ImportReport& report);

// The host node of each plan. A mesh node that is itself a bone of its skeleton, or holds
// one, stays a bone, and its mesh goes to a holder node of the same name (the bone walk never
// takes the mesh node as a bone, and the mesh node is pinned at the origin); so does the mesh
// of a second plan of one node.
void place_skins(std::vector<SkinPlan>& plans, NodeTable& table, ImportReport& report);

// Builds the mesh, the Physique modifier and the bind transforms of one plan and the plans
// merged into it. Where two merged skins bind one joint differently, the first one's bind is
// the bone's, and the vertices of the others are placed in that bind pose through their own
// offsets from the joint, so that at every pose they deform exactly as their own skin moves
// them. Each plan's vertices are welded among themselves only, so a merged mesh keeps every
// part's normals as a mesh of its own would have them.
//
// With `stand_in`, the bones and their binds are made alone and the mesh is one triangle
// bound to the skeleton's root: what an animation file needs, without the cost of the mesh.
// Otherwise, when `simplify` asks, the welded mesh is simplified to its count (meshsimplify.h;
// a note and ImportReport::simplified say what was done), and a count it cannot reach throws
// MeshLimitError. With `measure`, the skin also holds how far the real mesh reaches
// (skinreach.h), for the key reduction, taken from `memo` where it was measured before.
// Returns the entries of the mesh's bones (the nodes its Physique binds).
std::vector<int> build_skin(const source::Description& description, const SkinPlan& plan,
                            const NodeTable& table, const HostNodes& host, const AxisConversion& axes,
                            bool stand_in, const SimplifyTarget& simplify, Scene& scene,
                            ImportReport& report, bool measure = false, SkinReachMemo* memo = nullptr);
