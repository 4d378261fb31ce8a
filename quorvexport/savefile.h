#pragma once
// Saving a finished chunk stream as a file, all or nothing.
//
// The bytes go through a mapped file to a temporary name beside the output (the output name
// followed by ".partial"), which replaces the output only once it is complete and on disk.
// A failure removes the temporary file and leaves a file already under the output name as it
// was. A stream that failed to grow is incomplete and is never saved.
class ChunkStream;

// Returns 0 when the file holds exactly the stream's bytes, 1 otherwise (said on the debugger
// output).
int save_chunk_stream(const ChunkStream& stream, const char* name);
