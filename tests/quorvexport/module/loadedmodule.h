#pragma once
// The real QuorvExport.dle, opened with dlopen from the build's bin/ folder as the host opens
// it, with its entry points looked up by name.
#include "quorvexport/entrypoints.h"

#include <string>

namespace module_test
{

std::string module_path();

struct LoadedModule
{
    void* handle = nullptr;
    DllMainFn dll_main = nullptr;
    LibDescriptionFn lib_description = nullptr;
    LibNumberClassesFn lib_number_classes = nullptr;
    LibClassDescFn lib_class_desc = nullptr;
    LibVersionFn lib_version = nullptr;

    // Opens the module and looks up its entry points; false (with the reason) on failure.
    bool open(std::string& error);
    void attach() { dll_main(handle, DLL_PROCESS_ATTACH, nullptr); }
    void detach() { dll_main(handle, DLL_PROCESS_DETACH, nullptr); }
    // dlclose; the handle is forgotten.
    void close();
};

// True while the module is mapped into the process (dlopen with RTLD_NOLOAD finds it).
bool module_is_loaded();

} // namespace module_test
