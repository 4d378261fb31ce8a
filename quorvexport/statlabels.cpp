#include "quorvexport/statlabels.h"

#include "basic/str.h"

#include <new>

namespace
{

// Built in place by the start-up and destroyed by it in reverse order, whatever the order of
// the module's own static objects.
struct Labels
{
    String verts{"Num Verts: "};
    String faces{"Num Faces: "};
};

alignas(Labels) unsigned char g_storage[sizeof(Labels)];
constinit Labels* g_labels = nullptr;

} // namespace

const String& num_verts_label()
{
    return g_labels ? g_labels->verts : String::empty_constant();
}

const String& num_faces_label()
{
    return g_labels ? g_labels->faces : String::empty_constant();
}

void make_stat_labels()
{
    if (!g_labels)
        g_labels = new (g_storage) Labels();
}

void destroy_stat_labels()
{
    if (g_labels)
    {
        g_labels->~Labels();
        g_labels = nullptr;
    }
}
