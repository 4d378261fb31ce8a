#pragma once
// "did you mean": the name nearest a mistyped word, for the command line and the asset file.
#include <string>
#include <vector>

// " (did you mean NAME?)" for the name of `names` fewest edits from `word`, when two edits
// or fewer; "" when none is that close.
std::string suggestion(const std::string& word, const std::vector<std::string>& names);
