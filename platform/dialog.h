#pragma once
// Modal dialogs built from a module's templates. dialog_box makes the frame and its controls
// from the template, sends the dialog procedure the initialisation message, then hands the
// running dialog to the user-interface driver, whose clicks become command messages, until
// the procedure ends the dialog. The procedure uses the item operations below, as it would
// on the real system.
#include "platform/api.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <cstdint>
#include <string>

namespace platform
{

// The dialog procedure: true (non-zero) when it handled the message.
using DialogProc = std::intptr_t (*)(WindowHandle dialog, unsigned message, std::uintptr_t wparam,
                                     std::intptr_t lparam);

enum : unsigned
{
    wm_close = 0x0010,      // the frame's close box; unhandled, it becomes the Cancel command
    wm_initdialog = 0x0110, // wparam: the first control that takes the focus; lparam: the creation parameter
    wm_command = 0x0111,    // wparam: control id (low word) and notification (high word); lparam: the control
};

enum : unsigned
{
    bn_clicked = 0,
};

enum : unsigned
{
    bst_unchecked = 0,
    bst_checked = 1,
    bst_indeterminate = 2,
};

constexpr unsigned loword(std::uintptr_t value)
{
    return static_cast<unsigned>(value & 0xFFFF);
}
constexpr unsigned hiword(std::uintptr_t value)
{
    return static_cast<unsigned>((value >> 16) & 0xFFFF);
}
constexpr std::uintptr_t make_wparam(unsigned low, unsigned high)
{
    return static_cast<std::uintptr_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}

// Runs the dialog modally and returns the result given to end_dialog; -1 when the template
// is unknown or the procedure is null (last error set), or when the dialog could not be ended.
PLATFORM_API std::intptr_t dialog_box(ModuleHandle module, int template_id, WindowHandle parent,
                                      DialogProc procedure, std::intptr_t param);

// Item operations for dialog procedures. Ids are compared as the 16-bit values the system
// keeps, so id_static (-1) and 0xFFFF are the same.
PLATFORM_API WindowHandle get_dlg_item(WindowHandle dialog, int id);
PLATFORM_API int get_dlg_ctrl_id(WindowHandle control);
// Ticks or clears a check box or radio button; false for another kind of control.
PLATFORM_API bool check_dlg_button(WindowHandle dialog, int id, unsigned check);
// bst_checked, bst_indeterminate, or bst_unchecked (also for what is not a button).
PLATFORM_API unsigned is_dlg_button_checked(WindowHandle dialog, int id);
// Ticks `check` and clears every other radio button with an id from `first` to `last`.
PLATFORM_API bool check_radio_button(WindowHandle dialog, int first, int last, int check);
PLATFORM_API bool set_dlg_item_text(WindowHandle dialog, int id, const char* text);
PLATFORM_API int get_dlg_item_text(WindowHandle dialog, int id, char* buffer, int room);
// Ends the modal loop once the current message has been handled.
PLATFORM_API bool end_dialog(WindowHandle dialog, std::intptr_t result);

// What a driver sees of one control.
struct ControlView
{
    int id;
    ControlKind kind;
    std::string text;
    unsigned check;
    bool enabled;
    bool visible;
    Rect rect;
};

struct DialogRun;

// A running modal dialog, as the driver operates it. Every action is refused (false, with
// the reason in last_error()) when a user could not do it: a control that does not exist,
// is disabled or hidden or is not a button, or a dialog that has already ended.
class PLATFORM_API DialogSession
{
public:
    explicit DialogSession(DialogRun& run);

    int template_id() const;
    ModuleHandle module() const;
    WindowHandle window() const;
    std::string caption() const;

    unsigned control_count() const;
    ControlView control(unsigned index) const;
    // Index of the first control with this id, or of this text (ignoring letter case and
    // the '&' of accelerators); -1 when none.
    int find(int id) const;
    int find_text(const char* text) const;

    // A mouse click on a button: automatic check boxes and radio buttons change state first,
    // then the procedure receives the click command.
    bool click(int id);
    // The Enter key: the click command of the default push button (id_ok when there is none).
    bool press_default();
    // The frame's close box.
    bool close();

    bool ended() const;
    std::intptr_t result() const;
    const std::string& last_error() const;

private:
    bool refuse(std::string reason);
    DialogRun& run_;
};

// A plain-text picture of the dialog's visible controls, one per line: "(o) Mesh",
// "[x] Display Stats", "<OK>", "  Num Verts: 10", "-- File Type --"; disabled ones marked.
PLATFORM_API std::string describe_dialog(const DialogSession& dialog);

} // namespace platform
