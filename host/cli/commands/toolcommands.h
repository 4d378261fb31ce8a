#pragma once
// The commands over written files: inspect, check, diff and preview. Each reads its files
// through host/tools (the engine-side readers), reads no settings file and writes no log.
// Exit status: 0 fine, 1 usage, 2 a file unreadable or not of its kind, 4 problems or
// differences found.
#include "host/cli/options/settings.h"
#include "host/cli/options/toolsettings.h"

#include <cstdint>
#include <string>
#include <vector>

int run_inspect_command(const Settings& settings);
int run_check_command(const Settings& settings);
int run_diff_command(const Settings& settings);
int run_preview_command(const Settings& settings);
int run_view_command(const Settings& settings);

// Writes a picture under a fresh temporary name beside `path`, then renames it over `path`
// when whole. Throws CommandError(exit_output_folder) when it cannot.
void write_picture(const std::string& path, const std::vector<std::uint8_t>& bytes);
