/*
 * Checks the name and the stream before touching the disk, then writes all the bytes in one call
 * and turns a failure into a message and a return of 1.
 */
#include "quorvexport/savefile.h"

#include "basic/chunkstream.h"
#include "platform/lasterror.h"
#include "platform/outputfile.h"
#include "quorvexport/exportmessage.h"

int save_chunk_stream(const ChunkStream& stream, const char* name)
{
    if (!name || !*name)
    {
        export_message("no output file name was given");
        return 1;
    }
    if (stream.failed() || !stream.data())
    {
        export_message("not enough memory to build \"%s\"; nothing was written", name);
        return 1;
    }
    if (!platform::write_file_replacing(name, stream.data(), static_cast<unsigned long long>(stream.size())))
    {
        // The error code is read at once, before another call can replace it.
        const unsigned error = platform::last_error();
        platform::report_save_failure(error);
        export_message("cannot write \"%s\": %s; it was left as it was", name,
                       platform::error_words(error).c_str());
        return 1;
    }
    return 0;
}
