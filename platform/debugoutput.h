#pragma once
// Debugger output: the channel for minor diagnostics ("Extra chunk_end!!") and for the
// exporter's reasons when an export fails. There is no debugger here, so the text goes to
// a sink the host installs (to show it with --verbose, or to quote the last reason), and
// tests install one to read it. Without a sink the text is dropped, as on a machine with
// no debugger attached.
#include "platform/api.h"

namespace platform
{

using DebugSink = void (*)(const char* text, void* context);

// Sends one piece of text; a null text is ignored.
PLATFORM_API void output_debug_string(const char* text);

// Installs the sink (null removes it) and returns the previous one.
PLATFORM_API DebugSink set_debug_sink(DebugSink sink, void* context);

// Traps into an attached debugger; does nothing when none is attached.
PLATFORM_API void debug_break();

// True when a debugger (a tracer) is attached to this process.
PLATFORM_API bool debugger_attached();

} // namespace platform
