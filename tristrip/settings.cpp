#include "tristrip/settings.h"
#include "tristrip/tristrip.h"

namespace
{
// Defaults of the classic generator: a 16-entry cache and stitched strips.
unsigned int g_cache_size = 16;
bool g_stitch_strips = true;
} // namespace

void SetCacheSize(unsigned int cacheSize)
{
    g_cache_size = cacheSize;
}

void SetStitchStrips(bool stitchStrips)
{
    g_stitch_strips = stitchStrips;
}

namespace tristrip_detail
{

unsigned int cache_size()
{
    return g_cache_size;
}

bool stitch_strips()
{
    return g_stitch_strips;
}

} // namespace tristrip_detail
