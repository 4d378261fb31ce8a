#pragma once
// The module's only exported symbols: the entry point that the host's loader calls and the
// four entry points of the host's plug-in protocol, all by their plain C names.
//
// A host loads "QuorvExport.dle", looks these up by name and calls, in this order:
//   DllMain(handle, DLL_PROCESS_ATTACH, null)  with the handle its loader returned;
//   LibVersion() (must be 0x0FA00800 before anything else), LibNumberClasses(),
//   LibDescription(), LibClassDesc(0);
//   ... the descriptor's Create() for each export, the exporter given back to its own
//   virtual destructor ...
//   DllMain(handle, DLL_PROCESS_DETACH, null)  before it unloads the module.
#include "hostsdk/hosttypes.h"

class ClassDesc;

#define QUORV_ENTRY_POINT extern "C" __attribute__((visibility("default")))

// Reasons of an entry-point call, with the loader's own values.
enum : unsigned int
{
    DLL_PROCESS_DETACH = 0,
    DLL_PROCESS_ATTACH = 1,
    DLL_THREAD_ATTACH = 2,
    DLL_THREAD_DETACH = 3,
};

// The plug-in interface version of host release 4: 4000 in the top 16 bits, 8 in the next 8.
constexpr unsigned int quorv_lib_version = 0x0FA00800u;

// Attach builds the module's process-wide objects and registers its resources (string table,
// version resource, dialog templates) with the platform, keyed by `module`; the first call
// of any reason initialises the host's custom controls and the common controls, once. Detach
// unregisters the resources and destroys the objects in reverse order. Returns 1 for every call.
QUORV_ENTRY_POINT int DllMain(HINSTANCE module, unsigned int reason, void* reserved);

// The module's description (string 1), from the shared resource-string buffer.
QUORV_ENTRY_POINT const char* LibDescription();
// 1: the module publishes one class.
QUORV_ENTRY_POINT int LibNumberClasses();
// The class descriptor for 0, null for any other index (and before the attach or after the detach).
QUORV_ENTRY_POINT ClassDesc* LibClassDesc(int i);
// quorv_lib_version.
QUORV_ENTRY_POINT unsigned int LibVersion();

// The entry points' types, for a host that looks them up by name.
using DllMainFn = int (*)(HINSTANCE, unsigned int, void*);
using LibDescriptionFn = const char* (*)();
using LibNumberClassesFn = int (*)();
using LibClassDescFn = ClassDesc* (*)(int);
using LibVersionFn = unsigned int (*)();
