#pragma once
// The structure check of a file an export has just written, before it replaces the output:
// the engine-side reader of its kind reads the bytes as the engine would (chunk framing, counts
// against sizes, every mesh's vertices owned by bone runs of its tree, indices in range), and
// any finding means the export must fail rather than report success for a file its own reader
// rejects. The cost is one read of the bytes, with no allocation per vertex.
#include "host/tools/writtenfile.h"

#include <cstdint>
#include <string>
#include <vector>

// What the reader of `kind` finds wrong in `bytes`, each line "NAME: offset ..., chunk ...:
// what is wrong" (with one line counting the findings past the kept ones); empty when the
// bytes read whole. `name` is the output's path, for the messages.
std::vector<std::string> written_structure_problems(const std::string& name, FileKind kind, const void* bytes,
                                                    std::uint32_t size);
