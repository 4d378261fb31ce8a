/*
 * Decides which driver answers a message box and holds the tables that tie style bits to buttons
 * and button names. message_box passes its arguments to the driver from active_ui_driver, which is
 * the installed one or else a batch driver made on demand. The installed pointer is one plain
 * global for the whole process, without a lock, and the driver is not owned here.
 */
#include "platform/messagebox.h"

#include "platform/batchdriver.h"

#include <cctype>
#include <cstdlib>

namespace platform
{

namespace
{
UiDriver* g_driver = nullptr;
} // namespace

UiDriver::~UiDriver() = default;

int default_answer(unsigned style)
{
    // Rows follow the button-set bits, columns the default-button bits shifted down to 0, 1 or 2.
    // For yes_no with default_button2 the style is 0x104, giving row 4 and column 1, so id_no.
    // Short sets repeat their last button so that every column holds a real answer.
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

int box_buttons(unsigned style, int out[3])
{
    // The first number in a row is its button count; only that many entries of out are written.
    static const int sets[][4] = {
        {1, id_ok},
        {2, id_ok, id_cancel},
        {3, id_abort, id_retry, id_ignore},
        {3, id_yes, id_no, id_cancel},
        {2, id_yes, id_no},
        {2, id_retry, id_cancel},
    };
    unsigned set = style & mb::buttons_mask;
    if (set > 5)
        set = 0;
    for (int i = 0; i < sets[set][0]; ++i)
        out[i] = sets[set][i + 1];
    return sets[set][0];
}

namespace
{
// Indexed by DialogResult, so the order must follow id_ok = 1 to id_no = 7.
const char* const g_button_names[] = {"?", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
} // namespace

const char* button_name(int answer)
{
    return answer >= id_ok && answer <= id_no ? g_button_names[answer] : g_button_names[0];
}

int answer_from_name(const char* name)
{
    if (!name)
        return 0;
    for (int answer = id_ok; answer <= id_no; ++answer)
    {
        const char* a = g_button_names[answer];
        const char* b = name;
        while (*a && *b &&
               std::tolower(static_cast<unsigned char>(*a)) == std::tolower(static_cast<unsigned char>(*b)))
            ++a, ++b;
        // Both names must end together: neither "O" nor "OKAY" matches "OK".
        if (!*a && !*b)
            return answer;
    }
    return 0;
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

namespace
{
void flush_batch_driver();

// Made on first use and never destroyed, so a box shown while the process ends still works;
// what it still holds back (the count of a run of repeated boxes) is printed at exit.
BatchDriver& batch_driver()
{
    static BatchDriver* batch = []
    {
        BatchDriver* made = new BatchDriver;
        std::atexit(flush_batch_driver);
        return made;
    }();
    return *batch;
}

void flush_batch_driver()
{
    batch_driver().flush();
}
} // namespace

UiDriver& active_ui_driver()
{
    return g_driver ? *g_driver : batch_driver();
}

int message_box(WindowHandle owner, const char* text, const char* caption, unsigned style)
{
    return active_ui_driver().message_box(owner, text, caption, style);
}

} // namespace platform
