/*
 * Routes the options question and the statistics display through two replaceable function
 * pointers. Both start at a default and the setters turn null into that default, so they are never
 * null and are called without a check. The default options function answers through
 * apply_export_choices, which writes both the exporter and the process-wide flags.
 */
#include "quorvexport/exportoptions.h"

#include "quorvexport/exportstate.h"
#include "quorvexport/quorvexport.h"

namespace
{

int confirm_untouched(QuorvExport& exporter, HWND)
{
    apply_export_choices(exporter, ExportChoices());
    return 1;
}

void show_nothing(QuorvExport&, HWND) {}

ExportOptionsFunction g_options = confirm_untouched;
ExportStatsFunction g_stats = show_nothing;

} // namespace

void apply_export_choices(QuorvExport& exporter, const ExportChoices& choices)
{
    exporter.file_type = choices.file_type;
    // Any non-zero choice is stored as 1.
    display_stats = choices.display_stats ? 1 : 0;
    exporter.make_tri_strips = false;
    special_case = choices.special_case ? 1 : 0;
}

ExportOptionsFunction set_export_options_function(ExportOptionsFunction function)
{
    ExportOptionsFunction previous = g_options;
    g_options = function ? function : confirm_untouched;
    // Passing this value back to the setter restores the earlier function.
    return previous;
}

ExportStatsFunction set_export_stats_function(ExportStatsFunction function)
{
    ExportStatsFunction previous = g_stats;
    g_stats = function ? function : show_nothing;
    return previous;
}

int ask_export_options(QuorvExport& exporter, HWND owner)
{
    return g_options(exporter, owner);
}

void show_export_stats(QuorvExport& exporter, HWND owner)
{
    g_stats(exporter, owner);
}
