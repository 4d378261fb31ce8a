#include "quorvexport/savefile.h"

#include "basic/chunkstream.h"
#include "basic/mappedfile.h"
#include "platform/fileops.h"
#include "platform/lasterror.h"
#include "quorvexport/exportmessage.h"

#include <cstring>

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
    String temporary(name);
    temporary.append(".partial");
    const char* temporary_name = temporary.chars();

    MappedFile file;
    void* view = file.create_write(temporary, stream.size(), true);
    if (!view)
    {
        const unsigned error = platform::last_error();
        file.close();
        // A temporary file that someone else holds is theirs (another export under way).
        if (error != platform::error_sharing_violation && platform::file_exists(temporary_name))
            platform::remove_file(temporary_name);
        export_message("cannot create \"%s\" (error %u); nothing was written", temporary_name, error);
        return 1;
    }
    std::memcpy(view, stream.data(), static_cast<size_t>(stream.size()));
    file.close();
    if (!platform::flush_file(temporary_name) || !platform::replace_file(temporary_name, name))
    {
        const unsigned error = platform::last_error();
        platform::remove_file(temporary_name);
        export_message("cannot write \"%s\" (error %u); it was left as it was", name, error);
        return 1;
    }
    return 0;
}
