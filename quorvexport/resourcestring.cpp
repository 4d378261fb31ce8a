/*
 * Fetches a string of the module's string table into one static buffer, giving null when nothing
 * was loaded.
 */
#include "quorvexport/resourcestring.h"

#include "platform/resources.h"
#include "quorvexport/modulehandle.h"

namespace
{

constinit char g_buffer[resource_string_room] = {};

} // namespace

const char* load_resource_string(unsigned id)
{
    HINSTANCE module = module_handle();
    if (!module)
        return nullptr;
    return platform::load_string(module, id, g_buffer, resource_string_room) > 0 ? g_buffer : nullptr;
}
