#pragma once
// Windows: the host's main window, dialog frames and their controls. There is no screen here;
// a window is its state (text, rectangle, enabled, visible, user data), which the dialog
// procedures change and the user-interface driver shows or answers. Handles of destroyed
// windows are recognised and refused, never followed.
#include "platform/api.h"
#include "platform/messagebox.h"

#include <cstdint>

namespace platform
{

struct Rect
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

enum : int
{
    sw_hide = 0,
    sw_show = 5,
};

enum : int
{
    gwlp_userdata = -21,
};

// A top-level window (the host's main window) or a child of `parent`.
PLATFORM_API WindowHandle create_window(const char* text, const Rect& rect, WindowHandle parent);
// Destroys the window and its children; false for a handle that is not a window.
PLATFORM_API bool destroy_window(WindowHandle window);
PLATFORM_API bool is_window(WindowHandle window);

PLATFORM_API WindowHandle get_parent(WindowHandle window);
PLATFORM_API bool get_window_rect(WindowHandle window, Rect* rect);
PLATFORM_API bool move_window(WindowHandle window, int x, int y, int width, int height);

// Centres `window` on `parent` (on the screen when the parent is null or not a window).
PLATFORM_API bool center_window(WindowHandle window, WindowHandle parent);
// The screen rectangle that top-level windows are centred in; 1920 x 1080 unless set.
PLATFORM_API void set_screen_rect(const Rect& rect);

PLATFORM_API bool set_window_text(WindowHandle window, const char* text);
// Copies the text (at most room - 1 characters and a zero); returns the characters copied.
PLATFORM_API int get_window_text(WindowHandle window, char* buffer, int room);

// Returns true when the window was disabled before the call.
PLATFORM_API bool enable_window(WindowHandle window, bool enable);
PLATFORM_API bool is_window_enabled(WindowHandle window);
// Returns true when the window was visible before the call.
PLATFORM_API bool show_window(WindowHandle window, int command);
PLATFORM_API bool is_window_visible(WindowHandle window);

// The window's user data (index gwlp_userdata); the set call returns the previous value.
// Other indices are refused (0, last error error_invalid_parameter).
PLATFORM_API std::intptr_t set_window_long_ptr(WindowHandle window, int index, std::intptr_t value);
PLATFORM_API std::intptr_t get_window_long_ptr(WindowHandle window, int index);

} // namespace platform
