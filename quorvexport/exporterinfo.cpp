// What QuorvExport tells the host about itself; the export itself is the driver's.
#include "quorvexport/quorvexport.h"

int QuorvExport::ExtCount()
{
    return 2;
}

// 0: the mesh file, 1: the animation file.
const char* QuorvExport::Ext(int n)
{
    switch (n)
    {
    case 0:
        return "vn3";
    case 1:
        return "vna";
    default:
        return nullptr;
    }
}

const char* QuorvExport::LongDesc()
{
    return "Plugin for exporting mesh and/or animation files to be used in the quorv-engine of Zanthor.";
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

// Only "export the selected nodes" (bit 0) is declared; the extension is not looked at.
int QuorvExport::SupportsOptions(int, unsigned int options)
{
    return (options & ~SCENE_EXPORT_SELECTED) == 0 ? 1 : 0;
}
