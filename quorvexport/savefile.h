#pragma once
// Saving a finished chunk stream as a file, all or nothing.
//
// The bytes go to a temporary file in the output's folder that nothing planted there can
// redirect, with the space reserved first, and replace the output only once they are
// complete and on disk (platform/outputfile.h). A failure leaves a file already under the
// output name as it was and no temporary file; its reason is reported to the host
// (platform::report_save_failure), which tells the user in words. A stream that failed to
// grow is incomplete and is never saved.
class ChunkStream;

// Returns 0 when the file holds exactly the stream's bytes, 1 otherwise (said on the debugger
// output).
int save_chunk_stream(const ChunkStream& stream, const char* name);
