#include "platform/messagebox.h"

#include <cstdio>

namespace platform
{

namespace
{
UiDriver* g_driver = nullptr;
} // namespace

UiDriver::~UiDriver() = default;

int default_answer(unsigned style)
{
    static const int buttons[][3] = {
        {id_ok, id_ok, id_ok},            // ok
        {id_ok, id_cancel, id_cancel},    // ok_cancel
        {id_abort, id_retry, id_ignore},  // abort_retry_ignore
        {id_yes, id_no, id_cancel},       // yes_no_cancel
        {id_yes, id_no, id_no},           // yes_no
        {id_retry, id_cancel, id_cancel}, // retry_cancel
    };
    unsigned set = style & mb::buttons_mask;
    unsigned which = (style & mb::default_mask) >> 8;
    if (set > 5)
        set = 0;
    if (which > 2)
        which = 0;
    return buttons[set][which];
}

UiDriver* set_ui_driver(UiDriver* driver)
{
    UiDriver* previous = g_driver;
    g_driver = driver;
    return previous;
}

UiDriver* ui_driver()
{
    return g_driver;
}

int message_box(WindowHandle owner, const char* text, const char* caption, unsigned style)
{
    if (g_driver)
        return g_driver->message_box(owner, text, caption, style);
    std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
    return default_answer(style);
}

} // namespace platform
