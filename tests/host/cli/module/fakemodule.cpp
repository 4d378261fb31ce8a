// A module that is not the exporter it pretends to be, for the loader's refusals: built once
// with another plug-in interface version and once without LibClassDesc.
#define ENTRY extern "C" __attribute__((visibility("default")))

ENTRY int DllMain(void*, unsigned int, void*)
{
    return 1;
}

ENTRY const char* LibDescription()
{
    return "not an exporter";
}

ENTRY int LibNumberClasses()
{
    return 0;
}

#ifndef FAKE_WITHOUT_CLASS_DESC
ENTRY void* LibClassDesc(int)
{
    return nullptr;
}
#endif

ENTRY unsigned int LibVersion()
{
    return FAKE_LIB_VERSION;
}
