#pragma once
// Internals of the String system shared by its source files: the buffer and record pools
// and the guts operations. Not for use outside basic/str*.
#include "basic/str.h"

namespace string_internal
{

// The size class of a capacity request: the number of significant bits of c / 4, so class
// k holds 2^(k+2) bytes. A request above String::max_length reports "StringGuts index is
// greater than allowed limit" and yields -1: no buffer is made, the caller keeps its text.
int size_class(int capacity);

// A buffer for `capacity` characters from its class's pool or the allocator, with the
// capacity granted; null when the class is out of range or memory is out.
char* obtain_buffer(int capacity, int& granted);
void release_buffer(char* buffer, int capacity);

StringGuts* make_guts(int length, int capacity);

} // namespace string_internal
