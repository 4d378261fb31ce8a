#pragma once
// A motion file's description expressed in a character file's axes and length unit, for
// --skeleton: the motion's keys are put on the character's nodes, and the host then presents
// the character's file as it presents any (its own axis turn and unit conversion), so the
// motion must first speak the character's file's terms.
//
// Lengths: every length multiplied by (metres per motion unit) / (metres per character unit).
// Where one file declares its unit and the other does not, the factor would be a guess (an
// FBX file without a unit is usually in centimetres, a COLLADA file in metres): that is
// refused, naming both, unless the declared unit is the metre that an undeclared one is taken
// as everywhere else.
//
// Axes: a Y-up file and a Z-up file differ by the host's own turn (importaxes.h), applied to
// every local transform (rest and keys) as C * T * C^-1 or its inverse, so that both files
// presented give the same motion. A file whose up axis is neither is refused unless both
// files say the same.
#include "host/import/description/description.h"

#include <string>

// Throws SceneError naming both files and both units (or up axes) when the motion cannot be
// converted. `note` gets what was converted ("" when nothing was).
source::Description motion_in_frame_of(const source::Description& motion,
                                       const source::Description& character, std::string& note);

// The factor from the converted motion's world lengths to the character's. Local lengths are
// in the file's unit, and so are world lengths, except in a COLLADA file, whose top node holds
// its unit as a scale (Assimp's reading): there the world is in metres. 1 where both files
// place their worlds alike.
double motion_world_ratio(const source::Description& motion, const source::Description& character);
