/*
 * Keeps one handle in a file-local global behind a getter and setter.
 */
#include "quorvexport/modulehandle.h"

namespace
{

// Initialised at compile time, so no start-up code resets a stored handle.
constinit HINSTANCE g_module = nullptr;

} // namespace

HINSTANCE module_handle()
{
    return g_module;
}

void set_module_handle(HINSTANCE module)
{
    g_module = module;
}
