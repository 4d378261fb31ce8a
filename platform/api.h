#pragma once
// The platform layer is one shared library per process, like the operating system it
// stands in for; everything else is built hidden, so its interface is marked for export.
#define PLATFORM_API __attribute__((visibility("default")))
