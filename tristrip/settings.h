#pragma once
// The generator's process-wide settings, as GenerateStrips reads them.

namespace tristrip_detail
{

unsigned int cache_size();
bool stitch_strips();

} // namespace tristrip_detail
