#pragma once
// The real QuorvExport.dle, opened with dlopen from the build's bin/ folder as the host opens
// it, with its entry points looked up by name.
#include "hostsdk/hosttypes.h"

#include <string>

class ClassDesc;

namespace module_test
{

std::string module_path();

struct LoadedModule
{
    void* handle = nullptr;
    int (*dll_main)(HINSTANCE, unsigned int, void*) = nullptr;
    const char* (*lib_description)() = nullptr;
    int (*lib_number_classes)() = nullptr;
    ClassDesc* (*lib_class_desc)(int) = nullptr;
    unsigned int (*lib_version)() = nullptr;

    // Opens the module and looks up its entry points; false (with the reason) on failure.
    bool open(std::string& error);
    void attach() { dll_main(handle, 1, nullptr); }
    void detach() { dll_main(handle, 0, nullptr); }
    // dlclose; the handle is forgotten.
    void close();
};

// True while the module is mapped into the process (dlopen with RTLD_NOLOAD finds it).
bool module_is_loaded();

} // namespace module_test
