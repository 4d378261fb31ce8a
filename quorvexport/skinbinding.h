#pragma once
// The skin: finding a node's Physique modifier, the bone walk and the rigid binding of every
// skin vertex to one bone.
#include "quorvexport/exportmesh.h"

class INode;
class Modifier;

// The first Physique modifier of the node's own pipeline, searched from the top derived
// object down, each derived object's modifiers in index order; null when there is none
// (also for a null node). The node's children are not looked at.
Modifier* find_physique_modifier(INode* node);

enum class SkinResult
{
    bound,   // bones, positions and vertex bones are filled, one position per skin vertex
    no_skin, // the node carries no Physique modifier; nothing filled, nothing said
    failed   // the skin cannot be read soundly; the reason is on the debugger output
};

// The skin step of extract: collects the bones from the mesh node's parent down, binds every
// skin vertex rigidly and writes the skin's vertex count into before.vert_count.
//
// A skin that gives no export interface or no context for the node, a vertex without a rigid
// vertex interface, a vertex bound to no bone or to a node that is not one of the collected
// bones, and more vertices than 16-bit indices reach: each fails the node with a message
// naming it. No vertex can be placed soundly in those cases: its offset is relative to a bone
// the file does not hold, and the texture pass and the index list need one position per mesh
// vertex.
SkinResult bind_skin(ExportMesh& mesh, INode* node, ExportStats& before);
