#pragma once
// The files and options of the tools over written files (inspect, check, diff, preview),
// checked before any file is opened, so a mistake costs nothing.
#include "host/cli/options/settings.h"

#include <string>
#include <vector>

// Takes the files named on the command line and checks that they suit the tool.
void finish_tool_settings(const std::string& command, const std::vector<std::string>& positional,
                          Settings& settings);

// Refuses (usage) a contact sheet of `cells` pictures of the settings' size beyond 64 million pixels.
void check_sheet_size(const std::string& command, long long cells, const Settings& settings);

// The text of `quorv help inspect` and the others.
std::string tool_usage_text(const std::string& topic);
