#pragma once
// Small pieces of text and JSON the tools' reports share.
#include "host/tools/pose.h"
#include "host/tools/writtenfile.h"

#include <nlohmann/json.hpp>
#include <string>

// A float as a person reads it: up to 7 significant digits, "nan", "inf".
std::string number_text(double value);
// "(x, y, z)".
std::string vector_text(const float* values, int count);
// "12,345".
std::string grouped_count(std::uint64_t value);
// A float in JSON: a number, or null when it is not finite (JSON has no such numbers).
nlohmann::ordered_json json_number(float value);
nlohmann::ordered_json json_floats(const float* values, int count);
// {"offset": ..., "chunk": ... or null, "message": ...} for each finding.
nlohmann::ordered_json json_problems(const FileProblems& problems);
// The JSON text the commands print: two-space indents, a final line feed.
std::string json_text(const nlohmann::ordered_json& report);
