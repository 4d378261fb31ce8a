#include "platform/debugoutput.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace platform
{

namespace
{
DebugSink g_sink = nullptr;
void* g_context = nullptr;
} // namespace

void output_debug_string(const char* text)
{
    if (text && g_sink)
        g_sink(text, g_context);
}

DebugSink set_debug_sink(DebugSink sink, void* context)
{
    DebugSink previous = g_sink;
    g_sink = sink;
    g_context = context;
    return previous;
}

bool debugger_attached()
{
    // Linux names the tracer of a process in its status file; 0 means none.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof line, status))
    {
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            int pid = 0;
            std::sscanf(line + 10, "%d", &pid);
            attached = pid != 0;
            break;
        }
    }
    std::fclose(status);
    return attached;
}

void debug_break()
{
    if (debugger_attached())
        std::raise(SIGTRAP);
}

} // namespace platform
