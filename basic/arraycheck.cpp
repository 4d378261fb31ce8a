#include "basic/arraycheck.h"

#include "basic/runtimereporter.h"

namespace
{
constinit ArraySiteFlags g_flags[3] = {};
const char* const source_paths[3] = {"basic/simplearray", "basic/array", "basic/objectarray"};
} // namespace

ArraySiteFlags& array_site_flags(ArrayKind kind)
{
    return g_flags[static_cast<int>(kind)];
}

void report_array_index_out_of_bounds(ArrayKind kind, int line, bool& site_flag)
{
    report_failed_check("Array Index Out of Bounds", line, source_paths[static_cast<int>(kind)], site_flag,
                        RunTimeReporter::error);
}
