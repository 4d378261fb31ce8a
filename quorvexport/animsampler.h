#pragma once
// The animation sampler: the motion of every bone of an export mesh as a list of keys, written
// straight into the animation file's chunk stream (ExportMesh::write_animation and
// ExportMesh::write_bone_animation, animsampler.cpp and writeanimation.cpp).
//
// Animation file, inside the file root chunk 0:
//
//   8 bone                one per export mesh with a bone tree (its root bone): one chunk 7
//                         first, then one chunk 8 per child bone (first_child, then
//                         next_sibling), nested exactly like the mesh file's chunks 6
//     7 key list          int32 count, then count key records of 36 bytes:
//                           0  float32  seconds from this key to the next (one sampling
//                                       step for the last key)
//                           4  float32  rotation x, y, z, w
//                          20  float32  translation x, y, z
//                          32  float32  the rotation's x again (readers take four floats
//                                       at 20 and use three)
//
// A key is the bone's local transform at a grid time relative to its bind local transform:
// key transform x bind local transform = the bone's transform relative to its parent bone
// (its world transform for the root bone). Scale and stretch are not stored.
//
// Grid: start, start + step, ... while not past end, both ends of the host's range inclusive;
// step = ticks per frame x frames per second / 30, so 30 samples a second at any frame rate
// that divides 4800. A grid time is a key when it is the start, the end, or a time at which
// the position, rotation or scale sub-controller (asked in that order) holds a key.
#include "basic/array.h"

#include <cstdint>

class Control;
class ExportMesh;
class INode;
class Interface;

// The sub-controller kinds of get_transform_subcontroller, in the order the key rule asks them.
constexpr int subcontroller_position = 0;
constexpr int subcontroller_rotation = 1;
constexpr int subcontroller_scale = 2;

// The node's transform controller's position (kind 0), rotation (1) or scale (2)
// sub-controller, or the transform controller itself for any other kind. Null when the node
// (or its transform controller) is missing; a missing sub-controller comes back as null.
Control* get_transform_subcontroller(int kind, INode* node);

// The sampling step in ticks, from the host's ticks per frame and frame rate (160 at the
// usual 4800 ticks a second). A host whose answers give no positive step gets 160, the
// 30-per-second grid the file is meant to hold, rather than a grid that never advances.
int32_t animation_sample_step();

// The chunks 8 the meshes put under the file root: one per mesh with a bone tree.
int animation_root_chunks(const Array<ExportMesh*>& meshes);

// Bytes the animation file of these meshes can take at most over the host's range: every bone
// keyed at every grid time. The driver sizes its stream with it so that a long animation is
// not copied a kilobyte of growth at a time. Capped at 1 GiB; never below 1024.
int32_t animation_file_size_hint(const Array<ExportMesh*>& meshes, Interface* host);
