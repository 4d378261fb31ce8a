#pragma once
// The mouse cursor. There is no pointer to draw here; the cursor is remembered so that code
// showing the wait cursor and restoring the previous one can be checked.
#include "platform/api.h"

namespace platform
{

enum CursorHandle : int
{
    cursor_arrow = 0,
    cursor_wait = 1,
};

// Sets the cursor and returns the one shown before.
PLATFORM_API CursorHandle set_cursor(CursorHandle cursor);
PLATFORM_API CursorHandle current_cursor();

// How many times the wait cursor has been set in this process.
PLATFORM_API unsigned wait_cursor_count();

} // namespace platform
