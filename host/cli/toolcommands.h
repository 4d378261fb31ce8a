#pragma once
// The commands over written files: inspect, check, diff and preview. Each reads its files
// through host/tools (the engine-side readers), reads no settings file and writes no log.
// Exit status: 0 fine, 1 usage, 2 a file unreadable or not of its kind, 4 problems or
// differences found.
#include "host/cli/cli.h"

#include <string>

int run_inspect_command(const Settings& settings);
int run_check_command(const Settings& settings);
int run_diff_command(const Settings& settings);
int run_preview_command(const Settings& settings);

// The text of `quorv help inspect` and the others.
std::string tool_usage_text(const std::string& topic);
