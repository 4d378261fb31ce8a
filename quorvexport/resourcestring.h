#pragma once
// Strings of the module's string table.

// The room of the shared buffer, its terminating zero included.
constexpr int resource_string_room = 256;

// Loads string `id` into the one buffer that every call shares and returns that buffer:
// each call overwrites the previous result, so a caller that keeps a text copies it first.
// A text longer than 255 characters is cut there. Null when the module handle is not yet
// known, or when the string does not exist or is empty.
const char* load_resource_string(unsigned id);
