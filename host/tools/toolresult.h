#pragma once
// What a tool gives its command: the report for standard output, the lines for
// "quorv: error:" on standard error, and the exit status (0 fine, 4 problems or
// differences found, 2 a file unreadable or not of its kind).
#include <string>
#include <vector>

struct ToolResult
{
    int status = 0;
    std::string report;
    std::vector<std::string> errors;
};

inline constexpr int tool_fine = 0;
inline constexpr int tool_unreadable = 2;
inline constexpr int tool_found = 4;
