#pragma once
// The import report's lines, said once: a character of fourteen meshes would otherwise say
// the same of each ("Body3: bones added between ... Hips" fourteen times).
#include <string>
#include <vector>

// Identical lines are kept once; lines "SUBJECT: what" that say the same `what` of several
// subjects become one line naming them all ("Arm, Leg: what"), at the place of the first.
void merge_report_lines(std::vector<std::string>& lines);
