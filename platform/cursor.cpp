#include "platform/cursor.h"

namespace platform
{

namespace
{
CursorHandle g_cursor = cursor_arrow;
unsigned g_wait_count = 0;
} // namespace

CursorHandle set_cursor(CursorHandle cursor)
{
    CursorHandle previous = g_cursor;
    g_cursor = cursor;
    if (cursor == cursor_wait)
        ++g_wait_count;
    return previous;
}

CursorHandle current_cursor()
{
    return g_cursor;
}

unsigned wait_cursor_count()
{
    return g_wait_count;
}

} // namespace platform
