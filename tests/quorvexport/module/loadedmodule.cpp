#include "loadedmodule.h"

#include <dlfcn.h>

namespace module_test
{

std::string module_path()
{
    return std::string(QUORV_BIN_DIR) + "/QuorvExport.dle";
}

namespace
{

template <typename Fn> bool look_up(void* handle, const char* name, Fn& fn, std::string& error)
{
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    if (!fn)
        error = std::string("no entry point ") + name;
    return fn != nullptr;
}

} // namespace

bool LoadedModule::open(std::string& error)
{
    handle = dlopen(module_path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        const char* reason = dlerror();
        error = reason ? reason : "dlopen failed";
        return false;
    }
    return look_up(handle, "DllMain", dll_main, error) &&
           look_up(handle, "LibDescription", lib_description, error) &&
           look_up(handle, "LibNumberClasses", lib_number_classes, error) &&
           look_up(handle, "LibClassDesc", lib_class_desc, error) &&
           look_up(handle, "LibVersion", lib_version, error);
}

void LoadedModule::close()
{
    if (handle)
        dlclose(handle);
    handle = nullptr;
}

bool module_is_loaded()
{
    void* again = dlopen(module_path().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!again)
        return false;
    dlclose(again);
    return true;
}

} // namespace module_test
