/*
 * Shows the exporter's vertex and face counts in a modal box. show_stats_dialog hands the exporter
 * over as the creation parameter, and stats_dialog_proc gets it back in lparam of the
 * initialisation message, where fill_line writes the four lines. The procedure keeps no pointer
 * afterwards, so the numbers are those at opening.
 */
#include "quorvexport/statsdialog.h"

#include "basic/str.h"
#include "hostsdk/hostservices.h"
#include "platform/dialog.h"
#include "quorvexport/exportstate.h"
#include "quorvexport/modulehandle.h"
#include "quorvexport/quorvexport.h"
#include "quorvexport/resourceids.h"

namespace
{

void fill_line(void* dialog, int id, const String& label, int count)
{
    // The count goes onto a copy, since the label is shared and serves both the Before and the
    // After line.
    String line(label);
    line.append(count);
    platform::set_dlg_item_text(dialog, id, line.chars());
}

} // namespace

std::intptr_t stats_dialog_proc(void* dialog, unsigned message, std::uintptr_t wparam, std::intptr_t lparam)
{
    switch (message)
    {
    case platform::wm_initdialog:
    {
        // Only in this message is lparam the exporter; a null one leaves the four lines unfilled,
        // but the box is still centred.
        const auto* exporter = reinterpret_cast<const QuorvExport*>(lparam);
        if (exporter)
        {
            fill_line(dialog, idc_before_verts, num_verts_label(), exporter->before_stats.vert_count);
            fill_line(dialog, idc_before_faces, num_faces_label(), exporter->before_stats.face_count);
            fill_line(dialog, idc_after_verts, num_verts_label(), exporter->after_stats.vert_count);
            fill_line(dialog, idc_after_faces, num_faces_label(), exporter->after_stats.face_count);
        }
        CenterWindow(dialog, platform::get_parent(dialog));
        return 0;
    }
    case platform::wm_command:
    {
        unsigned id = platform::loword(wparam);
        if (id == idc_ok || id == idc_cancel)
            platform::end_dialog(dialog, 0);
        return 0;
    }
    default:
        return 0;
    }
}

void show_stats_dialog(QuorvExport* exporter)
{
    platform::dialog_box(module_handle(), idd_stats, host_window, stats_dialog_proc,
                         reinterpret_cast<std::intptr_t>(exporter));
}
