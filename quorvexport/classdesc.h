#pragma once
// The one class descriptor the module publishes: it describes QuorvExport to the host and
// creates its objects.
#include "hostsdk/plugin.h"

// The exporter's class identifier, first word first.
constexpr Class_ID quorv_export_class_id(0x415E1CCC, 0x212A58BE);

class QuorvExportClassDesc : public ClassDesc2
{
public:
    int IsPublic() override;
    // A new QuorvExport as a SceneExport*; the host gives it back to the module to destroy
    // through its virtual destructor. The argument is ignored.
    void* Create(int loading = 0) override;
    // Both texts come from the one shared resource-string buffer.
    const char* ClassName() override;
    SClass_ID SuperClassID() override;
    Class_ID ClassID() override;
    const char* Category() override;
    const char* InternalName() override;
    HINSTANCE HInstance() override;
};

// The process-wide descriptor, built by the module's start-up; null before it and after the
// module's objects are destroyed.
QuorvExportClassDesc* class_descriptor();

// Start-up slot of the descriptor.
void make_class_descriptor();
void destroy_class_descriptor();
