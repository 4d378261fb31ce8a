#pragma once
// The exporter: the host's scene exporter that walks the scene, turns every node skinned with
// Physique into an ExportMesh and writes them all into one chunked file (the mesh file for
// Mesh and Building, the animation file for Animation).
#include "basic/alloc.h"
#include "hostsdk/hosttypes.h"
#include "hostsdk/plugin.h"
#include "quorvexport/exportmesh.h"

#include <cstdint>

class INode;
class Interface;
class TriObject;

// The file types, single bits tested as bits.
constexpr int32_t file_type_animation = 1;
constexpr int32_t file_type_mesh = 2;
constexpr int32_t file_type_building = 4;

class QuorvExport : public SceneExport, public Allocated
{
public:
    QuorvExport() = default;
    ~QuorvExport() override = default;

    // Descriptive operations (exporterinfo.cpp).
    int ExtCount() override;
    const char* Ext(int n) override;
    const char* LongDesc() override;
    const char* ShortDesc() override;
    const char* AuthorName() override;
    const char* CopyrightMessage() override;
    const char* OtherMessage1() override;
    const char* OtherMessage2() override;
    unsigned int Version() override;
    void ShowAbout(HWND window) override;
    int SupportsOptions(int ext, unsigned int options) override;

    // Asks for the options (ask_export_options), exports every descendant of the scene root
    // and writes the file. Returns 1 on success; 0 when the user cancelled, the root has no
    // children, a node failed or the file could not be written. Then no file of that name was
    // written or changed, and the reason is on the debugger output (nothing for a cancel).
    // Only `name` and `i` are used.
    int DoExport(const char* name, ExpInterface* ei, Interface* i, int suppressPrompts = 0,
                 unsigned int options = 0) override;

    // Exports the node when it carries a Physique modifier, then, with `recurse`, its
    // descendants depth-first, a node before its children. 0 on success; non-zero at the first
    // node that fails (the remaining nodes are not visited).
    int export_node(INode* node, bool recurse);

    // The node's object at `time` as a triangle object, or null. `temporary` is set when the
    // result is a new object the caller gives back with DeleteThis().
    TriObject* eval_tri_object(INode* node, TimeValue time, bool& temporary);

    // Writes the file of file_type from export_meshes: the mesh file under `name`, the
    // animation file under `name` with its last character replaced by "a". 0 on success, 1 on
    // failure. A file is written to a temporary name beside it and replaced only when
    // complete, so a failure leaves whatever was there before.
    int write_export_file(const char* name, Interface* host);

    // Set by the options dialog when confirmed (Mesh unless told otherwise).
    int32_t file_type = file_type_mesh;
    // The host interface of the current DoExport.
    Interface* host_interface = nullptr;
    // Triangle strips; the dialog always clears it, a caller below the dialog may set it.
    bool make_tri_strips = false;
    // The last extracted mesh's skin vertex and host face counts.
    ExportStats before_stats;
    // Totals over every mesh exported by this object (never reset).
    ExportStats after_stats;
};
