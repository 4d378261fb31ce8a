#pragma once
// Ids of the module's resources: its string table, its two dialog templates and their controls.
// The two dialogs share some control ids (1009 to 1011); each resolves them in its own template.

// String table.
enum : unsigned
{
    ids_lib_description = 1,
    ids_category = 2,
    ids_class_name = 3,
    ids_parameters = 4, // in the table, never used
    ids_spin = 5,       // in the table, never used
};

// Dialog templates.
enum : int
{
    idd_options = 102,
    idd_stats = 103,
};

// Controls of the options dialog. OK and Cancel are the system's ids 1 and 2.
enum : int
{
    idc_ok = 1,
    idc_cancel = 2,
    idc_mesh = 1001,
    idc_animation = 1002,
    idc_building = 1003,
    idc_display_stats = 1009,
    idc_special_case = 1010,
    idc_make_tri_strips = 1011,
};

// Controls of the statistics dialog: four lines per column, the last two of each hidden.
enum : int
{
    idc_before_verts = 1005,
    idc_before_faces = 1006,
    idc_before_line3 = 1007,
    idc_before_line4 = 1008,
    idc_after_verts = 1009,
    idc_after_faces = 1010,
    idc_after_line3 = 1011,
    idc_after_line4 = 1012,
};
