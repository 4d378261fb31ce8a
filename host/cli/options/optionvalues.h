#pragma once
// The values options take, read and checked: each throws CommandError(exit_usage) naming the
// option and the value it cannot take.
#include "host/cli/options/settings.h"

#include <string>

ExportType parse_type(const std::string& value);
int parse_threads(const std::string& value);
int parse_jobs(const std::string& value);
unsigned parse_seconds(const std::string& option, const std::string& value);
void parse_range(const std::string& start, const std::string& end, ImportOptions& import);
int parse_answer(const std::string& value);
// A whole number in [least, most].
int parse_count(const std::string& option, const std::string& value, int least, int most);
double parse_tolerance(const std::string& value);
// --key-error E or E% into the settings' import options (keyerroroption.h).
void set_key_error(const std::string& value, Settings& settings);
// WIDTHxHEIGHT into the settings' cell size.
void parse_picture_size(const std::string& value, Settings& settings);
// front, back, left, right, top or an azimuth in degrees (host/tools/sheet.h).
std::string parse_sheet_view_name(const std::string& value);
