#pragma once
// Plug-in bases: the class descriptor a module publishes and the scene exporter it creates.
#include "hostsdk/api.h"
#include "hostsdk/hosttypes.h"

class ExpInterface;
class Interface;

// Describes one plug-in class to the host and creates its objects.
class HOSTSDK_API ClassDesc
{
public:
    virtual ~ClassDesc();

    virtual int IsPublic() = 0;
    // A new object of the class, as a pointer to its SDK base (a SceneExport* for an exporter)
    // converted to void*. The module that made it destroys it (its virtual destructor).
    virtual void* Create(int loading = 0) = 0;
    virtual const char* ClassName() = 0;
    virtual SClass_ID SuperClassID() = 0;
    virtual Class_ID ClassID() = 0;
    virtual const char* Category() = 0;

    // Defaults for a class that does not say.
    virtual const char* InternalName() { return nullptr; }
    virtual HINSTANCE HInstance() { return nullptr; }
    virtual int NumParamBlockDescs() { return 0; }
};

class HOSTSDK_API ClassDesc2 : public ClassDesc
{
public:
    ~ClassDesc2() override;
};

// Bits of the DoExport options word.
constexpr unsigned int SCENE_EXPORT_SELECTED = 1u;

class HOSTSDK_API SceneExport
{
public:
    SceneExport();
    virtual ~SceneExport();

    virtual int ExtCount() = 0;
    // Extension n without the dot, or null when there is none.
    virtual const char* Ext(int n) = 0;
    virtual const char* LongDesc() = 0;
    virtual const char* ShortDesc() = 0;
    virtual const char* AuthorName() = 0;
    virtual const char* CopyrightMessage() = 0;
    virtual const char* OtherMessage1() = 0;
    virtual const char* OtherMessage2() = 0;
    virtual unsigned int Version() = 0;
    virtual void ShowAbout(HWND window) = 0;
    // Writes the scene to the file name; 1 on success, 0 when cancelled or failed.
    virtual int DoExport(const char* name, ExpInterface* ei, Interface* i, int suppressPrompts = 0,
                         unsigned int options = 0) = 0;
    virtual int SupportsOptions(int ext, unsigned int options) = 0;
};
