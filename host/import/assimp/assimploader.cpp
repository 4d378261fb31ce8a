/*
 * Reads scenes through a separate Assimp library that is opened at run time, on first use.
 * read_scene_supervised runs the read in a child process under limits and gets the description
 * back as bytes; read_scene_through_assimp does the read itself in the calling process. Failures
 * to load or read surface as SceneError.
 */
#include "host/import/assimp/assimploader.h"

#include "host/import/assimp/assimpreader.h"
#include "host/import/description/companionfile.h"
#include "host/import/description/descriptionwire.h"
#include "host/import/description/sceneerror.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>

namespace
{

struct LoadedReader
{
    // Null exactly when loading failed; error then holds the reason.
    ReadAssimpSceneFn read = nullptr;
    std::string error; // why it could not be loaded
};

LoadedReader load_reader()
{
    LoadedReader loaded;
    const std::string path = assimp_reader_path();
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
    {
        loaded.error = "the Assimp reader " + path +
                       " is missing (it is built beside quorv and installed in lib/quorv/)";
        return loaded;
    }
    // Kept loaded for the life of the process: the descriptions it fills are read after it
    // returns.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
    {
        // Fetched once into a variable, since dlerror clears its message when read.
        const char* why = dlerror();
        loaded.error = "the Assimp reader " + path + " cannot be loaded: " + (why ? why : "unknown reason");
        return loaded;
    }
    auto interface =
        reinterpret_cast<AssimpReaderInterfaceFn>(dlsym(handle, "quorv_assimp_reader_interface"));
    auto read = reinterpret_cast<ReadAssimpSceneFn>(dlsym(handle, "quorv_read_assimp_scene"));
    // The description is filled across the library boundary as a C++ object, so both sides must
    // agree on its layout; the interface number is compared before the reader is ever called.
    if (!interface || !read || interface() != assimp_reader_interface)
    {
        dlclose(handle);
        loaded.error = "the Assimp reader " + path + " is not this quorv's (rebuild and install both)";
        return loaded;
    }
    loaded.read = read;
    return loaded;
}

} // namespace

std::string assimp_reader_path()
{
    // A variable that is set but empty counts as unset.
    if (const char* chosen = std::getenv("QUORV_ASSIMP_READER"); chosen && *chosen)
        return chosen;
    return companion_file_path("libquorvassimp.so");
}

source::Description read_scene_through_assimp(const std::string& path)
{
    static std::once_flag once;
    static LoadedReader reader;
    // A failed load is kept too: later calls repeat the same error without trying again.
    std::call_once(once, [] { reader = load_reader(); });
    if (!reader.read)
        throw SceneError(path + ": cannot be read: " + reader.error);
    source::Description description;
    char error[2048] = "";
    if (reader.read(path.c_str(), &description, error, sizeof error) != 0)
        throw SceneError(error[0] ? std::string(error) : path + ": cannot be read");
    return description;
}

source::Description read_scene_supervised(const std::string& path, const SuperviseLimits& limits,
                                          const std::function<void()>& meanwhile)
{
    const std::string extension = std::filesystem::path(path).extension().string();
    // The extension includes its dot, so index 1 is the first letter, and | 0x20 lowers it: ".FBX"
    // gives 'f'. This only picks the label.
    const bool fbx = extension.size() == 4 && (extension[1] | 0x20) == 'f';
    SuperviseLimits child_limits = limits;
    if (limits.max_memory_bytes == reader_memory_follows_input)
    {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(path, error);
        // When the size cannot be had, 0 is used and the read itself is left to report the
        // problem.
        child_limits.max_memory_bytes = reader_memory_for(error ? 0 : uint64_t(size));
    }
    // What Assimp prints while it reads stays with the child: one error line says what failed.
    std::string diagnostics;
    const std::string bytes = run_supervised(
        fbx ? "FBX" : "COLLADA", path,
        [&] { return source::encode_description(read_scene_through_assimp(path)); }, child_limits,
        &diagnostics, meanwhile);
    return source::decode_description(bytes, path);
}
