#pragma once
// The user's two channels on standard error: "quorv: error: FILE: what is wrong" for what
// stops a command, "quorv: warning: ..." for what does not.
//
// Every message is one line of readable length whatever it carries: text from a library or
// from the damaged input itself (a node name, a parser's complaint) can hold newlines, control
// bytes, invalid UTF-8 and hundreds of thousands of characters. Valid UTF-8 is kept (names
// are often not ASCII), control characters and invalid bytes are written as \xNN, and a line
// longer than message_limit characters is cut, saying how much was left out.
#include <cstddef>
#include <string>

inline constexpr size_t message_limit = 400; // characters (code points), before the cut note

// The message as it is printed (without the "quorv: error: " part and the newline).
std::string bounded_line(const std::string& text, size_t limit = message_limit);

// Text of several lines (a message box's) as it is shown: each line (ended by "\n" or
// "\r\n") bounded as above, and after `max_lines` lines a note of how many more there were.
inline constexpr size_t box_line_limit = 40;
std::string bounded_lines(const std::string& text, size_t limit = message_limit,
                          size_t max_lines = box_line_limit);

void print_error(const std::string& message);
void print_warning(const std::string& message);
void print_note(const std::string& message);
