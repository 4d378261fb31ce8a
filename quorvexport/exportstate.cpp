/*
 * Holds the state shared during an export: plain flags and pointers, the mesh list and a set of
 * fixed strings. The list and the strings sit in ProcessObject wrappers, built on first access and
 * torn down by an explicit call. register_export_state hands their start and stop functions to the
 * process slots, and the accessors use the same get() as the start functions.
 */
#include "quorvexport/exportstate.h"

#include "basic/processobjects.h"
#include "quorvexport/exportmesh.h"

#include <new>

int display_stats = 0;
int special_case = 0;
HWND host_window = nullptr;
INode* special_case_node = nullptr;

namespace
{

// An object built and destroyed at a chosen moment instead of by static construction, whose
// order across files is not fixed.
template <class T>
class ProcessObject
{
public:
    // A call after destroy() builds a fresh object in the same storage. The built_ flag has no
    // lock, so calls must not race.
    T& get()
    {
        if (!built_)
        {
            new (storage_) T();
            built_ = true;
        }
        return *reinterpret_cast<T*>(storage_);
    }
    void destroy()
    {
        if (built_)
            reinterpret_cast<T*>(storage_)->~T();
        built_ = false;
    }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
    bool built_ = false;
};

struct ExportStrings
{
    String biped_root{"Bip01"};
    String biped_pelvis{"Bip01 Pelvis"};
    String num_verts{"Num Verts: "};
    String num_faces{"Num Faces: "};
};

ProcessObject<Array<ExportMesh*>> g_meshes;
ProcessObject<ExportStrings> g_strings;

void start_meshes()
{
    g_meshes.get();
}

void stop_meshes()
{
    // The array holds plain pointers, so the meshes are deleted before it goes. If the list was
    // never built, this call first builds an empty one.
    destroy_export_meshes();
    g_meshes.destroy();
}

void start_strings()
{
    g_strings.get();
}

void stop_strings()
{
    g_strings.destroy();
}

} // namespace

Array<ExportMesh*>& export_meshes()
{
    return g_meshes.get();
}

void destroy_export_meshes()
{
    Array<ExportMesh*>& list = g_meshes.get();
    for (int i = 0; i < list.count(); ++i)
    {
        delete list.data()[i];
        // Nulled at once, so the list holds no pointer to a deleted mesh while the later ones are
        // destroyed.
        list.data()[i] = nullptr;
    }
    list.reset();
}

const String& biped_root_name()
{
    return g_strings.get().biped_root;
}

const String& biped_pelvis_name()
{
    return g_strings.get().biped_pelvis;
}

const String& num_verts_label()
{
    return g_strings.get().num_verts;
}

const String& num_faces_label()
{
    return g_strings.get().num_faces;
}

void register_export_state()
{
    set_process_slot(ProcessSlot::export_meshes, start_meshes, stop_meshes);
    set_process_slot(ProcessSlot::export_strings, start_strings, stop_strings);
}
