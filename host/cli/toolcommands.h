#pragma once
// The commands over written files: inspect, check, diff and preview. Each reads its files
// through host/tools (the engine-side readers), reads no settings file and writes no log.
// Exit status: 0 fine, 1 usage, 2 a file unreadable or not of its kind, 4 problems or
// differences found.
#include "host/cli/cli.h"

#include <cstdint>
#include <string>
#include <vector>

int run_inspect_command(const Settings& settings);
int run_check_command(const Settings& settings);
int run_diff_command(const Settings& settings);
int run_preview_command(const Settings& settings);
int run_view_command(const Settings& settings);

// Sets what one option of a tool asks for (`value` is "" for an option without one); throws
// CommandError with exit_usage for a value out of range.
void parse_tool_option(const std::string& name, const std::string& value, Settings& settings);
// Takes the files named on the command line and checks that they suit the tool.
void finish_tool_settings(const std::string& command, const std::vector<std::string>& positional,
                          Settings& settings);

// Writes a picture under a fresh temporary name beside `path`, then renames it over `path`
// when whole. Throws CommandError(exit_output_folder) when it cannot.
void write_picture(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Refuses (usage) a contact sheet of `cells` pictures of the settings' size beyond 64 million pixels.
void check_sheet_size(const std::string& command, long long cells, const Settings& settings);

// The text of `quorv help inspect` and the others.
std::string tool_usage_text(const std::string& topic);
