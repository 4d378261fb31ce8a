#pragma once
// Message boxes. The box itself is drawn by the user-interface driver that the host installs
// (a terminal, a batch run, a test script); with none installed the batch behaviour holds:
// caption and text go to standard error and the box's default button is the answer.
#include "platform/api.h"

namespace platform
{

using WindowHandle = void*;

// Style bits of a box: one button set, one icon, one default button, and the modality.
namespace mb
{
enum : unsigned
{
    ok = 0x0,
    ok_cancel = 0x1,
    abort_retry_ignore = 0x2,
    yes_no_cancel = 0x3,
    yes_no = 0x4,
    retry_cancel = 0x5,
    buttons_mask = 0xF,

    icon_error = 0x10,
    icon_question = 0x20,
    icon_warning = 0x30,
    icon_information = 0x40,
    icon_mask = 0xF0,

    default_button1 = 0x000,
    default_button2 = 0x100,
    default_button3 = 0x200,
    default_mask = 0xF00,

    application_modal = 0x0000,
    system_modal = 0x1000,
    task_modal = 0x2000,
};
} // namespace mb

// The button a box (or a dialog) ended with.
enum DialogResult : int
{
    id_ok = 1,
    id_cancel = 2,
    id_abort = 3,
    id_retry = 4,
    id_ignore = 5,
    id_yes = 6,
    id_no = 7,
};

// The answer a box gives when nobody is asked: its default button.
PLATFORM_API int default_answer(unsigned style);

// The buttons of a box's button set, left to right, into `out`; returns how many (1 to 3).
PLATFORM_API int box_buttons(unsigned style, int out[3]);
// "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"; "?" for anything else.
PLATFORM_API const char* button_name(int answer);
// The answer a button name stands for (letter case ignored), 0 when none.
PLATFORM_API int answer_from_name(const char* name);

class DialogSession;

// The object that shows boxes and dialogs to a user, or answers them for one.
class PLATFORM_API UiDriver
{
public:
    virtual ~UiDriver();
    virtual int message_box(WindowHandle owner, const char* text, const char* caption, unsigned style) = 0;
    // Operates a running modal dialog (dialog.h) until it ends; if it returns with the dialog
    // still open, the dialog is closed from its frame. By default Enter is pressed.
    virtual void run_dialog(DialogSession& dialog);
};

// Installs the driver (null restores the batch behaviour) and returns the previous one.
PLATFORM_API UiDriver* set_ui_driver(UiDriver* driver);
PLATFORM_API UiDriver* ui_driver();
// The driver in force: the installed one, or the process's batch driver (batchdriver.h).
PLATFORM_API UiDriver& active_ui_driver();

// Shows a modal box and returns the button it was closed with (a DialogResult).
PLATFORM_API int message_box(WindowHandle owner, const char* text, const char* caption, unsigned style);

} // namespace platform
