#pragma once
// Inside the platform library only: what a window handle stands for.
#include "platform/resources.h"
#include "platform/window.h"

#include <string>
#include <vector>

namespace platform
{

struct DialogRun;

struct Window
{
    Window* parent = nullptr;
    std::vector<Window*> children; // a dialog's controls, in template order
    std::string text;
    Rect rect;
    bool enabled = true;
    bool visible = true;
    std::intptr_t user_data = 0;

    // Controls
    bool is_control = false;
    int id = id_static;
    ControlKind kind = ControlKind::static_text;
    unsigned style = 0;
    unsigned check = 0;

    DialogRun* dialog = nullptr; // set on a dialog frame while its modal loop runs
};

// The live window behind a handle, or null (last error error_invalid_window_handle).
Window* window_from_handle(WindowHandle handle);
Window* new_window(Window* parent);

} // namespace platform
