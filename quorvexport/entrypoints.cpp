#include "quorvexport/entrypoints.h"

#include "basic/processobjects.h"
#include "hostsdk/hostservices.h"
#include "platform/commoncontrols.h"
#include "platform/resources.h"
#include "quorvexport/classdesc.h"
#include "quorvexport/modulehandle.h"
#include "quorvexport/moduleresources.h"
#include "quorvexport/modulestartup.h"
#include "quorvexport/resourceids.h"
#include "quorvexport/resourcestring.h"

namespace
{

// False at load: the module really unloads, so every load starts afresh.
constinit bool g_controls_initialised = false;

void detach(HINSTANCE module)
{
    platform::unregister_module_resources(module);
    stop_module_objects();
}

// A host that unloads the module without the detach call still gets the objects destroyed in
// order and the resources withdrawn, so nothing is left pointing into unmapped code.
struct UnloadWithoutDetach
{
    ~UnloadWithoutDetach()
    {
        if (process_objects_started())
            detach(module_handle());
    }
} g_unload_guard;

} // namespace

int DllMain(HINSTANCE module, unsigned int reason, void*)
{
    set_module_handle(module);
    if (reason == DLL_PROCESS_ATTACH)
    {
        start_module_objects();
        platform::register_module_resources(module, module_resources());
    }
    if (!g_controls_initialised)
    {
        g_controls_initialised = true;
        InitCustomControls(module);
        platform::init_common_controls();
    }
    if (reason == DLL_PROCESS_DETACH)
        detach(module);
    return 1;
}

const char* LibDescription()
{
    return load_resource_string(ids_lib_description);
}

int LibNumberClasses()
{
    return 1;
}

ClassDesc* LibClassDesc(int i)
{
    return i == 0 ? class_descriptor() : nullptr;
}

unsigned int LibVersion()
{
    return quorv_lib_version;
}
