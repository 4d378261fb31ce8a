#pragma once
// The export driver's process-wide state, shared with the dialogs, the bone walk and the
// animation sampler. One export runs at a time (DoExport is not re-entrant), on the host's
// user-interface thread.
//
// The mesh list and the strings are built by the module's start-up (slots export_meshes and
// export_strings of basic/processobjects.h, filled by register_export_state) and destroyed in
// reverse order at unload. A program that never runs the start-up (a test) gets them built on
// first use instead.
#include "basic/array.h"
#include "basic/str.h"
#include "hostsdk/hosttypes.h"

class ExportMesh;
class INode;

// The meshes of the current export, owned, in the order the walk finished them; empty
// between exports.
Array<ExportMesh*>& export_meshes();
// Destroys every mesh of the list, in list order, clearing each entry, then sets the count to 0.
void destroy_export_meshes();

// "Display Stats" and "Special Case" of the options dialog (0 or 1; 0 at load).
extern int display_stats;
extern int special_case;
// The host's main window, asked for at the start of each export; owner of both dialogs.
extern HWND host_window;
// The node named "Bip01 Pelvis" found by the bone walk with Special Case on; it stands in for
// a bone whose transform controller lacks a sub-controller. Cleared at the start of every export.
extern INode* special_case_node;

// The biped names the bone walk compares node names with ("Bip01", "Bip01 Pelvis"), and the
// statistics labels ("Num Verts: ", "Num Faces: ").
const String& biped_root_name();
const String& biped_pelvis_name();
const String& num_verts_label();
const String& num_faces_label();

// Fills the two start-up slots.
void register_export_state();
