#pragma once
// The host SDK stand-in is one shared library per process, like the host's core library it
// stands in for; everything else is built hidden, so its interface is marked for export.
#define HOSTSDK_API __attribute__((visibility("default")))
