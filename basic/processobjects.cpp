/*
 * Runs registered start functions in slot order and stop functions in reverse, so a slot may rely
 * on lower-numbered ones throughout. Slots must be filled before the start, which passes over
 * empty ones.
 */
#include "basic/processobjects.h"

namespace
{

struct SlotFns
{
    ProcessObjectFn start;
    ProcessObjectFn stop;
};

// Constant-initialised, so filling a slot never depends on the order of static construction.
SlotFns g_slots[static_cast<int>(ProcessSlot::count)] = {};
bool g_started = false;

} // namespace

void set_process_slot(ProcessSlot slot, ProcessObjectFn start, ProcessObjectFn stop)
{
    int index = static_cast<int>(slot);
    if (index < 0 || index >= static_cast<int>(ProcessSlot::count))
        return;
    g_slots[index] = {start, stop};
}

void start_process_objects()
{
    if (g_started)
        return;
    // Set before the loop, so a start function that calls back here returns at once.
    g_started = true;
    for (const SlotFns& slot : g_slots)
        if (slot.start)
            slot.start();
}

void stop_process_objects()
{
    if (!g_started)
        return;
    for (int i = static_cast<int>(ProcessSlot::count) - 1; i >= 0; --i)
        if (g_slots[i].stop)
            g_slots[i].stop();
    g_started = false;
}

bool process_objects_started()
{
    return g_started;
}
