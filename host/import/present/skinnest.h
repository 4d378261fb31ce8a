#pragma once
// A skin inside another skin's skeleton joins it: a helmet, a visor or hair skinned only to the
// neck and head (or to bones of its own below them) would otherwise be a skeleton of its own,
// with a file pair of its own whose animation never moves the body. A plan whose skeleton root
// lies at or below a joint of another plan's skin, within that plan's skeleton (the nearest
// node holding all of its joints), takes that skeleton's root as its own, so that it is
// grouped (skeletons.h) and merged (skinmerge.h) with it, bound as merged skins that disagree on
// a joint's bind are. Skeletons that only touch at an ancestor that is no joint of either stay
// apart. --separate-skeletons keeps a skeleton per root (ImportOptions::join_nested_skins).
#include "host/import/description/importoptions.h"
#include "host/import/present/importnodes.h"
#include "host/import/present/skinplan.h"

#include <vector>

// Gives each nested plan the root of the outermost skeleton holding it (and a host parent
// holding that skeleton); says what joined what in `report`.
void join_nested_skins(std::vector<SkinPlan>& plans, const NodeTable& table, ImportReport& report);
