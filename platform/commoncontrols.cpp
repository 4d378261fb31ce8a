/*
 * Counts initialisation calls in one process-wide total that is never reset.
 */
#include "platform/commoncontrols.h"

namespace platform
{

namespace
{
unsigned g_initialised = 0;
} // namespace

void init_common_controls()
{
    ++g_initialised;
}

unsigned common_controls_init_count()
{
    return g_initialised;
}

} // namespace platform
