#pragma once
// A scene description as bytes, for the trip from the supervised reader's child process back
// to the host (supervise.h). Every float and double travels as its bit pattern, so the host
// gets exactly what the reader made.
//
// Layout: the tag "QDW1", then every field in the order description.h declares it, little
// endian: integers as 4 bytes (counts and sizes too), doubles as 8, floats as 4, a bool or an
// enumeration as 1, a string as its byte count and its bytes, a list as its count and its
// elements; a list of numbers (or of vectors, quaternions, matrices) packed, joints as 2 bytes.
//
// The bytes come from another process that read a hostile file: decoding trusts nothing. It
// never reads past the end, never allocates for a count the remaining bytes cannot hold, and
// refuses values that break description.h's rules (an enumeration out of range, a parent
// after its child, an index past its list), so the host's steps see only what a reader that
// checked its input would have given.
#include "host/import/description/description.h"

#include <string>

namespace source
{

std::string encode_description(const Description& description);

// Throws SceneError ("FILE: the reader's result is damaged: ...", FILE being `file`) for
// bytes that do not decode to a well-formed description.
Description decode_description(const std::string& bytes, const std::string& file);

} // namespace source
