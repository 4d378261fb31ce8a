#include "quorvexport/moduleresources.h"

#include "quorvexport/resourceids.h"

namespace
{

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;
using platform::id_static;
namespace cs = platform::cs;
namespace ds = platform::ds;

constexpr const char* lib_description = "Exports Scene into Quorv Animatable Object Format";

constexpr platform::StringResource string_table[] = {
    {ids_lib_description, lib_description},
    {ids_category, "File Exporter"},
    {ids_class_name, "QuorvExport"},
    {ids_parameters, "Parameters"},
    {ids_spin, "Spin"},
};

// Language 0409 (U.S. English), code page 04B0 (Unicode). Every standard entry is present;
// those the module has nothing for are empty.
constexpr platform::VersionString version_strings[] = {
    {"Comments", "TECH: "},
    {"CompanyName", ""},
    {"FileDescription", lib_description},
    {"FileVersion", "3.0.0.0"},
    {"InternalName", "QuorvExport"},
    {"LegalCopyright", ""},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "QuorvExport.dle"},
    {"PrivateBuild", ""},
    {"ProductName", "3D Studio MAX"},
    {"ProductVersion", "3.0.0.0"},
    {"SpecialBuild", ""},
};

constexpr platform::VersionResource version = {
    {3, 0, 0, 0},
    {3, 0, 0, 0},
    platform::vft_dll,
    0x0409,
    0x04B0,
    version_strings,
    sizeof(version_strings) / sizeof(version_strings[0]),
};

// Both dialogs: a modal frame with caption and system menu, "MS Sans Serif" 8 points.
constexpr unsigned dialog_frame = ds::modal_frame | ds::caption | ds::system_menu;

// In template (tab) order. "Building" is disabled and "Make Tri Strips" hidden, so the user
// can choose only Mesh or Animation and never asks for strips.
constexpr ControlTemplate options_controls[] = {
    {idc_ok, ControlKind::default_push_button, "OK", 214, 20, 50, 14, cs::tabstop},
    {idc_cancel, ControlKind::push_button, "Cancel", 214, 38, 50, 14, cs::tabstop},
    {idc_mesh, ControlKind::auto_radio_button, "Mesh", 15, 21, 33, 10, cs::group},
    {idc_animation, ControlKind::auto_radio_button, "Animation", 15, 33, 44, 10, 0},
    {id_static, ControlKind::group_box, "File Type", 7, 6, 59, 58, 0},
    {idc_building, ControlKind::auto_radio_button, "Building", 15, 45, 44, 10, cs::disabled},
    {idc_display_stats, ControlKind::auto_check_box, "Display Stats", 74, 13, 72, 11, cs::tabstop},
    {idc_make_tri_strips, ControlKind::auto_check_box, "Make Tri Strips", 74, 43, 69, 11,
     cs::tabstop | cs::hidden},
    {idc_special_case, ControlKind::auto_check_box, "Special Case", 74, 27, 72, 11, cs::tabstop},
};

constexpr ControlTemplate stats_controls[] = {
    {idc_ok, ControlKind::default_push_button, "OK", 418, 7, 50, 14, cs::tabstop},
    {idc_cancel, ControlKind::push_button, "Cancel", 418, 24, 50, 14, cs::tabstop},
    {id_static, ControlKind::group_box, "Before", 14, 18, 195, 73, 0},
    {id_static, ControlKind::group_box, "After", 216, 18, 195, 73, 0},
    {idc_before_verts, ControlKind::static_text, "Static", 21, 35, 178, 11, 0},
    {idc_before_faces, ControlKind::static_text, "Static", 21, 48, 178, 11, 0},
    {idc_before_line3, ControlKind::static_text, "Static", 21, 60, 178, 11, cs::hidden},
    {idc_before_line4, ControlKind::static_text, "Static", 21, 73, 178, 11, cs::hidden},
    {idc_after_verts, ControlKind::static_text, "Static", 222, 34, 178, 11, 0},
    {idc_after_faces, ControlKind::static_text, "Static", 222, 47, 178, 11, 0},
    {idc_after_line3, ControlKind::static_text, "Static", 222, 59, 178, 11, cs::hidden},
    {idc_after_line4, ControlKind::static_text, "Static", 222, 72, 178, 11, cs::hidden},
};

template <typename T, unsigned N> constexpr unsigned count_of(const T (&)[N])
{
    return N;
}

// The templates give no position of their own; the dialogs centre themselves on the host's
// window when they start.
constexpr DialogTemplate dialogs[] = {
    {idd_options, "Vornak Exporter", dialog_frame, 0, 0, 271, 79, "MS Sans Serif", 8, options_controls,
     count_of(options_controls)},
    {idd_stats, "Export Stats", dialog_frame, 0, 0, 475, 105, "MS Sans Serif", 8, stats_controls,
     count_of(stats_controls)},
};

constexpr platform::ModuleResources resources = {
    string_table, count_of(string_table), &version, dialogs, count_of(dialogs),
};

} // namespace

const platform::ModuleResources& module_resources()
{
    return resources;
}
