#include "platform/dialog.h"

#include "platform/debugoutput.h"
#include "platform/lasterror.h"
#include "platform/windowstate.h"

#include <cctype>
#include <cstring>

namespace platform
{

struct DialogRun
{
    ModuleHandle module = nullptr;
    int template_id = 0;
    Window* frame = nullptr;
    DialogProc procedure = nullptr;
    bool ended = false;
    std::intptr_t result = 0;
    std::string error;
};

void UiDriver::run_dialog(DialogSession& dialog)
{
    dialog.press_default();
}

namespace
{

bool same_id(int a, int b)
{
    return (a & 0xFFFF) == (b & 0xFFFF);
}

Window* dialog_item(WindowHandle dialog, int id)
{
    Window* frame = window_from_handle(dialog);
    if (!frame)
        return nullptr;
    for (Window* control : frame->children)
        if (control->is_control && same_id(control->id, id))
            return control;
    set_last_error(error_control_id_not_found);
    return nullptr;
}

bool is_checkable(ControlKind kind)
{
    return kind == ControlKind::check_box || kind == ControlKind::auto_check_box ||
           kind == ControlKind::radio_button || kind == ControlKind::auto_radio_button;
}

bool is_radio(ControlKind kind)
{
    return kind == ControlKind::radio_button || kind == ControlKind::auto_radio_button;
}

bool is_button(ControlKind kind)
{
    return kind != ControlKind::group_box && kind != ControlKind::static_text;
}

std::intptr_t send(DialogRun& run, unsigned message, std::uintptr_t wparam, std::intptr_t lparam)
{
    return run.procedure(run.frame, message, wparam, lparam);
}

// An automatic radio button clears the other radio buttons of its group: from the nearest
// group start at or before it up to the next group start.
void tick_in_group(Window* frame, Window* control)
{
    auto& controls = frame->children;
    size_t index = 0;
    while (controls[index] != control)
        ++index;
    size_t first = index;
    while (first > 0 && !(controls[first]->style & cs::group))
        --first;
    size_t last = index + 1;
    while (last < controls.size() && !(controls[last]->style & cs::group))
        ++last;
    for (size_t i = first; i < last; ++i)
        if (controls[i] != control && is_radio(controls[i]->kind))
            controls[i]->check = bst_unchecked;
    control->check = bst_checked;
}

std::string without_accelerators(const std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

bool same_text_nocase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

WindowHandle get_dlg_item(WindowHandle dialog, int id)
{
    return dialog_item(dialog, id);
}

int get_dlg_ctrl_id(WindowHandle control)
{
    Window* window = window_from_handle(control);
    return window && window->is_control ? window->id : 0;
}

bool check_dlg_button(WindowHandle dialog, int id, unsigned check)
{
    Window* control = dialog_item(dialog, id);
    if (!control || !is_checkable(control->kind) || check > bst_indeterminate)
        return false;
    control->check = check;
    return true;
}

unsigned is_dlg_button_checked(WindowHandle dialog, int id)
{
    Window* control = dialog_item(dialog, id);
    return control && is_checkable(control->kind) ? control->check : bst_unchecked;
}

bool check_radio_button(WindowHandle dialog, int first, int last, int check)
{
    Window* frame = window_from_handle(dialog);
    if (!frame)
        return false;
    for (Window* control : frame->children)
    {
        int id = control->id & 0xFFFF;
        if (control->is_control && is_radio(control->kind) && id >= (first & 0xFFFF) && id <= (last & 0xFFFF))
            control->check = same_id(control->id, check) ? bst_checked : bst_unchecked;
    }
    return true;
}

bool set_dlg_item_text(WindowHandle dialog, int id, const char* text)
{
    Window* control = dialog_item(dialog, id);
    return control && set_window_text(control, text);
}

int get_dlg_item_text(WindowHandle dialog, int id, char* buffer, int room)
{
    if (buffer && room > 0)
        buffer[0] = '\0';
    Window* control = dialog_item(dialog, id);
    return control ? get_window_text(control, buffer, room) : 0;
}

bool end_dialog(WindowHandle dialog, std::intptr_t result)
{
    Window* frame = window_from_handle(dialog);
    if (!frame || !frame->dialog)
        return false;
    frame->dialog->ended = true;
    frame->dialog->result = result;
    return true;
}

std::intptr_t dialog_box(ModuleHandle module, int template_id, WindowHandle parent, DialogProc procedure,
                         std::intptr_t param)
{
    const DialogData* data = find_dialog_template(module, template_id);
    if (!data)
        return -1;
    if (!procedure)
    {
        set_last_error(error_invalid_parameter);
        return -1;
    }
    Window* owner = nullptr;
    if (parent && !(owner = window_from_handle(parent)))
        return -1;

    // The template's position is relative to the owner, as a dialog without absolute
    // alignment is placed; controls keep their template rectangles, relative to the dialog.
    // One dialog unit counts as one unit of the window rectangles.
    Window* frame = new_window(owner);
    frame->text = data->caption;
    int left = (owner ? owner->rect.left : 0) + data->x;
    int top = (owner ? owner->rect.top : 0) + data->y;
    frame->rect = Rect{left, top, left + data->width, top + data->height};
    frame->visible = false; // shown once initialised
    Window* focus = nullptr;
    for (const DialogControlData& item : data->controls)
    {
        Window* control = new_window(frame);
        control->is_control = true;
        control->id = item.id;
        control->kind = item.kind;
        control->style = item.style;
        control->text = item.text;
        control->rect = Rect{item.x, item.y, item.x + item.width, item.y + item.height};
        control->enabled = !(item.style & cs::disabled);
        control->visible = !(item.style & cs::hidden);
        if (!focus && (item.style & cs::tabstop) && control->enabled && control->visible)
            focus = control;
    }

    DialogRun run;
    run.module = module;
    run.template_id = template_id;
    run.frame = frame;
    run.procedure = procedure;
    frame->dialog = &run;

    send(run, wm_initdialog, reinterpret_cast<std::uintptr_t>(focus), param);
    if (!run.ended)
    {
        frame->visible = true;
        DialogSession session(run);
        active_ui_driver().run_dialog(session);
        if (!run.ended)
            session.close();
        if (!run.ended)
        {
            output_debug_string("dialog_box: the dialog was left open and could not be closed\n");
            run.result = -1;
        }
    }
    std::intptr_t result = run.result;
    frame->dialog = nullptr;
    destroy_window(frame); // refused only while a dialog it owns still runs, which cannot be here
    return result;
}

DialogSession::DialogSession(DialogRun& run) : run_(run) {}

int DialogSession::template_id() const
{
    return run_.template_id;
}

ModuleHandle DialogSession::module() const
{
    return run_.module;
}

WindowHandle DialogSession::window() const
{
    return run_.frame;
}

std::string DialogSession::caption() const
{
    return run_.frame->text;
}

unsigned DialogSession::control_count() const
{
    return static_cast<unsigned>(run_.frame->children.size());
}

ControlView DialogSession::control(unsigned index) const
{
    const Window* c = index < run_.frame->children.size() ? run_.frame->children[index] : nullptr;
    if (!c)
        return ControlView{id_static, ControlKind::static_text, std::string(), 0, false, false, Rect{}};
    return ControlView{c->id, c->kind, c->text, c->check, c->enabled, c->visible, c->rect};
}

int DialogSession::find(int id) const
{
    for (unsigned i = 0; i < run_.frame->children.size(); ++i)
        if (same_id(run_.frame->children[i]->id, id))
            return static_cast<int>(i);
    return -1;
}

int DialogSession::find_text(const char* text) const
{
    if (!text)
        return -1;
    for (unsigned i = 0; i < run_.frame->children.size(); ++i)
        if (same_text_nocase(without_accelerators(run_.frame->children[i]->text), without_accelerators(text)))
            return static_cast<int>(i);
    return -1;
}

bool DialogSession::refuse(std::string reason)
{
    run_.error = "dialog " + std::to_string(run_.template_id) + " \"" + run_.frame->text + "\": " + reason;
    return false;
}

bool DialogSession::click(int id)
{
    if (run_.ended)
        return refuse("has already ended");
    int index = find(id);
    if (index < 0)
        return refuse("has no control " + std::to_string(id));
    Window* control = run_.frame->children[static_cast<unsigned>(index)];
    std::string name = "control " + std::to_string(id) + " \"" + control->text + "\"";
    if (!is_button(control->kind))
        return refuse(name + " is not a button");
    if (!control->visible)
        return refuse(name + " is hidden");
    if (!control->enabled)
        return refuse(name + " is disabled");
    if (control->kind == ControlKind::auto_check_box)
        control->check = control->check == bst_checked ? bst_unchecked : bst_checked;
    else if (control->kind == ControlKind::auto_radio_button)
        tick_in_group(run_.frame, control);
    run_.error.clear();
    send(run_, wm_command, make_wparam(static_cast<unsigned>(control->id), bn_clicked),
         reinterpret_cast<std::intptr_t>(control));
    return true;
}

bool DialogSession::press_default()
{
    if (run_.ended)
        return refuse("has already ended");
    for (Window* control : run_.frame->children)
        if (control->kind == ControlKind::default_push_button)
            return click(control->id);
    // Without a default push button, Enter still sends the OK command.
    Window* ok = nullptr;
    for (Window* control : run_.frame->children)
        if (same_id(control->id, id_ok))
            ok = control;
    if (ok)
        return click(id_ok);
    run_.error.clear();
    send(run_, wm_command, make_wparam(id_ok, bn_clicked), 0);
    return true;
}

bool DialogSession::close()
{
    if (run_.ended)
        return refuse("has already ended");
    run_.error.clear();
    if (send(run_, wm_close, 0, 0) != 0 || run_.ended)
        return true;
    // An unhandled close becomes the Cancel command, unless the Cancel button is disabled.
    Window* cancel = nullptr;
    for (Window* control : run_.frame->children)
        if (same_id(control->id, id_cancel))
        {
            cancel = control;
            break;
        }
    if (cancel && !cancel->enabled)
        return refuse("its Cancel button is disabled, so it cannot be closed");
    send(run_, wm_command, make_wparam(id_cancel, bn_clicked), reinterpret_cast<std::intptr_t>(cancel));
    return true;
}

bool DialogSession::ended() const
{
    return run_.ended;
}

std::intptr_t DialogSession::result() const
{
    return run_.result;
}

const std::string& DialogSession::last_error() const
{
    return run_.error;
}

std::string describe_dialog(const DialogSession& dialog)
{
    std::string text = "[" + dialog.caption() + "]\n";
    for (unsigned i = 0; i < dialog.control_count(); ++i)
    {
        ControlView control = dialog.control(i);
        if (!control.visible)
            continue;
        std::string line;
        switch (control.kind)
        {
        case ControlKind::push_button:
            line = "<" + control.text + ">";
            break;
        case ControlKind::default_push_button:
            line = "<<" + control.text + ">>";
            break;
        case ControlKind::check_box:
        case ControlKind::auto_check_box:
            line = std::string(control.check == bst_checked         ? "[x] "
                               : control.check == bst_indeterminate ? "[-] "
                                                                    : "[ ] ") +
                   control.text;
            break;
        case ControlKind::radio_button:
        case ControlKind::auto_radio_button:
            line = std::string(control.check == bst_checked ? "(o) " : "( ) ") + control.text;
            break;
        case ControlKind::group_box:
            line = "-- " + control.text + " --";
            break;
        case ControlKind::static_text:
            line = "    " + control.text;
            break;
        }
        if (!control.enabled)
            line += " (disabled)";
        text += "  " + line + "\n";
    }
    return text;
}

} // namespace platform
