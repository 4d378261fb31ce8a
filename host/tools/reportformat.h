#pragma once
// Small pieces of text and JSON the tools' reports share.
#include "host/tools/pose.h"
#include "host/tools/toolresult.h"
#include "host/tools/writtenfile.h"

#include <nlohmann/json.hpp>
#include <string>

// Text fit for a terminal: valid UTF-8 kept, control bytes (line feeds too, unless
// `keep_line_feeds`) and bytes of invalid sequences written as \xNN. Bone names come from
// the file, and a file may hold anything.
std::string printable(const std::string& text, bool keep_line_feeds);
// The text report (JSON escapes its own) and every error line made printable.
void make_printable(ToolResult& result, bool json);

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
