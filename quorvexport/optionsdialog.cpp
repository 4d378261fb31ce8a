#include "quorvexport/optionsdialog.h"

#include "hostsdk/hostservices.h"
#include "platform/dialog.h"
#include "quorvexport/exportstate.h"
#include "quorvexport/modulehandle.h"
#include "quorvexport/quorvexport.h"
#include "quorvexport/resourceids.h"

namespace
{

// Only the fully ticked state counts; an indeterminate box is not ticked.
bool ticked(void* dialog, int id)
{
    return platform::is_dlg_button_checked(dialog, id) == platform::bst_checked;
}

void confirm(void* dialog, QuorvExport& exporter)
{
    if (ticked(dialog, idc_mesh))
        exporter.file_type = file_type_mesh;
    if (ticked(dialog, idc_animation))
        exporter.file_type = file_type_animation;
    if (ticked(dialog, idc_building))
        exporter.file_type = file_type_building;
    display_stats = ticked(dialog, idc_display_stats) ? 1 : 0;
    // The strips box is hidden: strips are never made, whatever it holds.
    exporter.make_tri_strips = false;
    special_case = ticked(dialog, idc_special_case) ? 1 : 0;
}

} // namespace

std::intptr_t options_dialog_proc(void* dialog, unsigned message, std::uintptr_t wparam, std::intptr_t lparam)
{
    switch (message)
    {
    case platform::wm_initdialog:
        platform::set_window_long_ptr(dialog, platform::gwlp_userdata, lparam);
        CenterWindow(dialog, platform::get_parent(dialog));
        platform::check_dlg_button(dialog, idc_mesh, platform::bst_checked);
        return 1;
    case platform::wm_command:
        switch (platform::loword(wparam))
        {
        case idc_ok:
        {
            auto* exporter = reinterpret_cast<QuorvExport*>(
                platform::get_window_long_ptr(dialog, platform::gwlp_userdata));
            // Without an exporter there is nothing to confirm into: it ends as a cancel.
            if (!exporter)
            {
                platform::end_dialog(dialog, 0);
                return 1;
            }
            confirm(dialog, *exporter);
            platform::end_dialog(dialog, 1);
            return 1;
        }
        case idc_cancel:
            platform::end_dialog(dialog, 0);
            return 1;
        default:
            return 1;
        }
    default:
        return 0;
    }
}

int show_options_dialog(QuorvExport* exporter)
{
    // The runner gives -1 when the dialog cannot be made; that is no confirmation, and the
    // exporter's file type would stay unset.
    std::intptr_t result =
        platform::dialog_box(module_handle(), idd_options, host_window, options_dialog_proc,
                             reinterpret_cast<std::intptr_t>(exporter));
    return result == 1 ? 1 : 0;
}
