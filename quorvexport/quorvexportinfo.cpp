// What the exporter tells the host about itself.
#include "quorvexport/quorvexport.h"

int QuorvExport::ExtCount()
{
    return 2;
}

const char* QuorvExport::Ext(int n)
{
    switch (n)
    {
    case 0:
        return "vn3"; // the mesh file
    case 1:
        return "vna"; // the animation file
    default:
        return nullptr;
    }
}

const char* QuorvExport::LongDesc()
{
    return "Plugin for exporting mesh and/or animation files to be used in the quorv-engine of Vornak.";
}

const char* QuorvExport::ShortDesc()
{
    return "Exports Vornak3D and VornakAnim files.";
}

const char* QuorvExport::AuthorName()
{
    return "The quorv developers";
}

const char* QuorvExport::CopyrightMessage()
{
    return "Copyright (c) the quorv developers";
}

const char* QuorvExport::OtherMessage1()
{
    return nullptr;
}

const char* QuorvExport::OtherMessage2()
{
    return nullptr;
}

unsigned int QuorvExport::Version()
{
    return 100;
}

void QuorvExport::ShowAbout(HWND) {}

int QuorvExport::SupportsOptions(int, unsigned int options)
{
    // Only "export selected" may be asked for (the whole scene is exported either way).
    return (options & ~SCENE_EXPORT_SELECTED) == 0 ? 1 : 0;
}
