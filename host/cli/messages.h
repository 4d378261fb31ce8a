#pragma once
// The user's two channels on standard error: "quorv: error: FILE: what is wrong" for what
// stops a command, "quorv: warning: ..." for what does not.
#include <string>

void print_error(const std::string& message);
void print_warning(const std::string& message);
void print_note(const std::string& message);
