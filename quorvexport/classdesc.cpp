/*
 * Answers the host's questions about the exporter class and manages the single descriptor object
 * that does the answering. make_class_descriptor constructs it in static storage and
 * class_descriptor hands out the pointer. destroy_class_descriptor ends its life and nulls the
 * pointer, so a repeated make or destroy does nothing.
 */
#include "quorvexport/classdesc.h"

#include "quorvexport/modulehandle.h"
#include "quorvexport/quorvexport.h"
#include "quorvexport/resourceids.h"
#include "quorvexport/resourcestring.h"

#include <new>

namespace
{

// Built in place at start-up and destroyed at its end, so its lifetime is the start-up's
// order and not that of the module's static objects.
alignas(QuorvExportClassDesc) unsigned char g_storage[sizeof(QuorvExportClassDesc)];
constinit QuorvExportClassDesc* g_descriptor = nullptr;

} // namespace

int QuorvExportClassDesc::IsPublic()
{
    return 1;
}

void* QuorvExportClassDesc::Create(int)
{
    // Converted to SceneExport* before it becomes void*, because a void* may only be cast back to
    // the pointer type it came from.
    SceneExport* exporter = new QuorvExport();
    return exporter;
}

const char* QuorvExportClassDesc::ClassName()
{
    return load_resource_string(ids_class_name);
}

SClass_ID QuorvExportClassDesc::SuperClassID()
{
    return SCENE_EXPORT_CLASS_ID;
}

Class_ID QuorvExportClassDesc::ClassID()
{
    return quorv_export_class_id;
}

const char* QuorvExportClassDesc::Category()
{
    return load_resource_string(ids_category);
}

const char* QuorvExportClassDesc::InternalName()
{
    return "QuorvExport";
}

HINSTANCE QuorvExportClassDesc::HInstance()
{
    return module_handle();
}

QuorvExportClassDesc* class_descriptor()
{
    return g_descriptor;
}

void make_class_descriptor()
{
    if (!g_descriptor)
        g_descriptor = new (g_storage) QuorvExportClassDesc();
}

void destroy_class_descriptor()
{
    if (g_descriptor)
    {
        // The object lives in g_storage, so only its destructor runs; delete would hand static
        // memory to the heap.
        g_descriptor->~QuorvExportClassDesc();
        g_descriptor = nullptr;
    }
}
