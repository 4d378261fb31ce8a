#pragma once
// One rule for lengths, whatever the format: the presented scene is in the output unit
// (metres unless --units says otherwise), converted from the unit the file declares (glTF:
// metres by definition; FBX: UnitScaleFactor; COLLADA: <unit>), then multiplied by --scale.
// The conversion is one uniform scale of every length of the description (translations,
// vertex positions, the translations of bind matrices and keys), so the usual steps present
// it as they present any file; a factor of 1 leaves the description untouched.
#include "host/import/description/description.h"
#include "host/import/description/importoptions.h"

#include <string>

// The unit's name for a message: "centimetres" for a named unit, else "units of N m".
std::string unit_words(double metres);

// Metres per unit of a --units name (m, cm, mm, inch, ft), or 0 for an unknown name.
double metres_per_named_unit(const std::string& name);

// The factor taking the description's lengths to the output unit, --scale included.
double output_length_factor(const source::Description& description, const ImportOptions& options);

// Every length of the description multiplied by factor: node translations, vertex positions,
// inverse bind translations and translation curves. Rotations and scales are unchanged.
void scale_lengths(source::Description& description, double factor);

// The note saying what was converted ("lengths converted from centimetres to metres"), or
// empty when nothing was.
std::string units_note(const source::Description& description, const ImportOptions& options);
