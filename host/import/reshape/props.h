#pragma once
// Rigid props: a mesh without a skin whose node hangs under a joint (a sword in a hand, a helmet
// on a head) is presented as skinned to its nearest joint ancestor, every vertex wholly bound to
// it, at the place the local transforms from the joint down to the prop give it at rest. When
// the prop's node, or a node between it and its joint, is animated, the prop's node becomes a
// bone of its own, so its motion is kept. A joint is a node in any skin's joint list.
//
// The prop gets a skin of its own in the description: the joints of the skin its joint belongs
// to (so it stays with that skeleton, in the same file pair), each inverse bind matrix taking
// the prop's mesh space into the joint's space at rest. On a skin with given binds (a scene of
// rigid parts) the prop is bound as that skin is, at the same moment.
#include "host/import/description/description.h"

#include <string>
#include <vector>

// True when the description holds a prop.
bool has_props(const source::Description& description);
// For each node, whether it is a prop (so --no-props leaves it out by choice, not for want of
// a skin).
std::vector<bool> prop_nodes(const source::Description& description);

// Binds every prop; what was done goes into `notes` ("Sword: a prop on the joint RightHand,
// bound to it").
void bind_props(source::Description& description, std::vector<std::string>& notes);
