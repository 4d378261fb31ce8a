#include "platform/window.h"

#include "platform/lasterror.h"
#include "platform/windowstate.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace platform
{

namespace
{

std::unordered_set<Window*>& live_windows()
{
    static std::unordered_set<Window*> windows;
    return windows;
}

Rect& screen()
{
    static Rect rect{0, 0, 1920, 1080};
    return rect;
}

bool runs_dialog(const Window* window)
{
    if (window->dialog)
        return true;
    for (const Window* child : window->children)
        if (runs_dialog(child))
            return true;
    return false;
}

void destroy_tree(Window* window)
{
    for (Window* child : window->children)
        destroy_tree(child);
    live_windows().erase(window);
    delete window;
}

} // namespace

Window* window_from_handle(WindowHandle handle)
{
    Window* window = static_cast<Window*>(handle);
    if (!window || live_windows().count(window) == 0)
    {
        set_last_error(error_invalid_window_handle);
        return nullptr;
    }
    return window;
}

Window* new_window(Window* parent)
{
    Window* window = new Window;
    window->parent = parent;
    if (parent)
        parent->children.push_back(window);
    live_windows().insert(window);
    return window;
}

WindowHandle create_window(const char* text, const Rect& rect, WindowHandle parent)
{
    Window* owner = nullptr;
    if (parent && !(owner = window_from_handle(parent)))
        return nullptr;
    Window* window = new_window(owner);
    window->text = text ? text : "";
    window->rect = rect;
    return window;
}

bool destroy_window(WindowHandle handle)
{
    Window* window = window_from_handle(handle);
    if (!window)
        return false;
    // A modal dialog goes with end_dialog, never from under its own loop.
    if (runs_dialog(window))
    {
        set_last_error(error_access_denied);
        return false;
    }
    if (window->parent)
    {
        auto& siblings = window->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    }
    destroy_tree(window);
    return true;
}

bool is_window(WindowHandle handle)
{
    return handle && live_windows().count(static_cast<Window*>(handle)) != 0;
}

WindowHandle get_parent(WindowHandle handle)
{
    Window* window = window_from_handle(handle);
    return window ? window->parent : nullptr;
}

bool get_window_rect(WindowHandle handle, Rect* rect)
{
    Window* window = window_from_handle(handle);
    if (!window || !rect)
        return false;
    *rect = window->rect;
    return true;
}

bool move_window(WindowHandle handle, int x, int y, int width, int height)
{
    Window* window = window_from_handle(handle);
    if (!window)
        return false;
    window->rect = Rect{x, y, x + width, y + height};
    return true;
}

bool center_window(WindowHandle handle, WindowHandle parent)
{
    Window* window = window_from_handle(handle);
    if (!window)
        return false;
    Rect around = screen();
    if (is_window(parent))
        around = static_cast<Window*>(parent)->rect;
    int width = window->rect.right - window->rect.left;
    int height = window->rect.bottom - window->rect.top;
    int x = around.left + ((around.right - around.left) - width) / 2;
    int y = around.top + ((around.bottom - around.top) - height) / 2;
    return move_window(handle, x, y, width, height);
}

void set_screen_rect(const Rect& rect)
{
    screen() = rect;
}

bool set_window_text(WindowHandle handle, const char* text)
{
    Window* window = window_from_handle(handle);
    if (!window)
        return false;
    window->text = text ? text : "";
    return true;
}

int get_window_text(WindowHandle handle, char* buffer, int room)
{
    if (buffer && room > 0)
        buffer[0] = '\0';
    Window* window = window_from_handle(handle);
    if (!window || !buffer || room <= 0)
        return 0;
    size_t count = std::min(window->text.size(), static_cast<size_t>(room - 1));
    std::memcpy(buffer, window->text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

bool enable_window(WindowHandle handle, bool enable)
{
    Window* window = window_from_handle(handle);
    if (!window)
        return false;
    bool was_disabled = !window->enabled;
    window->enabled = enable;
    return was_disabled;
}

bool is_window_enabled(WindowHandle handle)
{
    Window* window = window_from_handle(handle);
    return window && window->enabled;
}

bool show_window(WindowHandle handle, int command)
{
    Window* window = window_from_handle(handle);
    if (!window)
        return false;
    bool was_visible = window->visible;
    window->visible = command != sw_hide;
    return was_visible;
}

bool is_window_visible(WindowHandle handle)
{
    Window* window = window_from_handle(handle);
    return window && window->visible;
}

std::intptr_t set_window_long_ptr(WindowHandle handle, int index, std::intptr_t value)
{
    Window* window = window_from_handle(handle);
    if (!window)
        return 0;
    if (index != gwlp_userdata)
    {
        set_last_error(error_invalid_parameter);
        return 0;
    }
    std::intptr_t previous = window->user_data;
    window->user_data = value;
    return previous;
}

std::intptr_t get_window_long_ptr(WindowHandle handle, int index)
{
    Window* window = window_from_handle(handle);
    if (!window)
        return 0;
    if (index != gwlp_userdata)
    {
        set_last_error(error_invalid_parameter);
        return 0;
    }
    return window->user_data;
}

} // namespace platform
