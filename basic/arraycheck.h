#pragma once
// The bounds check that the three array templates share. The report itself lives out of
// line so that the array headers need neither String nor the reporter.

enum class ArrayKind
{
    simple, // SimpleArray: raw slots, never constructed
    plain,  // Array: constructed slots, moved bitwise
    object  // ObjectArray: constructed slots, moved by assignment
};

// Reports "Array Index Out of Bounds" for the template of `kind` (source path basic/array,
// basic/simplearray or basic/objectarray) once per site until the user turns it off, and
// breaks into the debugger when the reporter asks for it.
void report_array_index_out_of_bounds(ArrayKind kind, int line, bool& site_flag);

// One turned-off flag per check site and template.
struct ArraySiteFlags
{
    bool at = false;  // the index check of `at`
    bool add = false; // an `add` on a full array that cannot grow
};
ArraySiteFlags& array_site_flags(ArrayKind kind);
