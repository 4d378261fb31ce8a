#include "platform/terminaldriver.h"

#include "platform/dialog.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform
{

namespace
{

// The number the whole line holds, or 0.
int line_number(const char* line)
{
    char* end = nullptr;
    long value = std::strtol(line, &end, 10);
    return end != line && *end == '\0' && value > 0 && value < 1000 ? static_cast<int>(value) : 0;
}

bool clickable(const ControlView& control)
{
    return control.visible && control.kind != ControlKind::group_box &&
           control.kind != ControlKind::static_text;
}

} // namespace

TerminalDriver::TerminalDriver(std::FILE* in, std::FILE* out) : in_(in ? in : stdin), out_(out ? out : stderr)
{
}

bool TerminalDriver::available()
{
    return isatty(STDIN_FILENO) == 1;
}

bool TerminalDriver::read_line(char* line, int room)
{
    std::fflush(out_);
    if (!std::fgets(line, room, in_))
        return false;
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r' || line[length - 1] == ' '))
        line[--length] = '\0';
    return true;
}

int TerminalDriver::message_box(WindowHandle, const char* text, const char* caption, unsigned style)
{
    int buttons[3];
    int count = box_buttons(style, buttons);
    int fallback = default_answer(style);
    std::fprintf(out_, "\n[%s]\n%s\n", caption ? caption : "", text ? text : "");
    for (;;)
    {
        for (int i = 0; i < count; ++i)
            std::fprintf(out_, "  %d) %s%s", i + 1, button_name(buttons[i]),
                         buttons[i] == fallback ? " (default)" : "");
        std::fputs("\n> ", out_);
        char line[256];
        if (!read_line(line, sizeof line) || line[0] == '\0')
            return fallback;
        int number = line_number(line);
        if (number >= 1 && number <= count)
            return buttons[number - 1];
        int named = answer_from_name(line);
        for (int i = 0; i < count; ++i)
            if (buttons[i] == named)
                return named;
        std::fprintf(out_, "no such button: %s\n", line);
    }
}

void TerminalDriver::run_dialog(DialogSession& dialog)
{
    while (!dialog.ended())
    {
        std::string picture = describe_dialog(dialog);
        std::fprintf(out_, "\n%s", picture.c_str());
        std::fputs("  click:", out_);
        // The answers are numbered 1, 2, 3 over the controls that can be clicked, whatever
        // labels and group boxes lie between them in the template.
        std::vector<unsigned> choices;
        for (unsigned i = 0; i < dialog.control_count(); ++i)
        {
            ControlView control = dialog.control(i);
            if (clickable(control))
            {
                choices.push_back(i);
                std::fprintf(out_, "  %zu) %s", choices.size(), control.text.c_str());
            }
        }
        std::fputs("\n  (a number or a name; empty line: Enter; q: close)\n> ", out_);
        char line[256];
        if (!read_line(line, sizeof line))
        {
            dialog.close();
            return;
        }
        bool done;
        if (line[0] == '\0')
            done = dialog.press_default();
        else if (std::strcmp(line, "q") == 0)
            done = dialog.close();
        else
        {
            const int number = line_number(line);
            int index = -1;
            if (number > 0 && static_cast<size_t>(number) <= choices.size())
                index = static_cast<int>(choices[static_cast<size_t>(number) - 1]);
            else if (number == 0)
                index = dialog.find_text(line);
            // A label or a group box is not a control one clicks, by number or by name.
            if (index < 0 || static_cast<unsigned>(index) >= dialog.control_count() ||
                !clickable(dialog.control(static_cast<unsigned>(index))))
            {
                std::fprintf(out_, "no such control: %s\n", line);
                continue;
            }
            done = dialog.click(dialog.control(static_cast<unsigned>(index)).id);
        }
        if (!done)
            std::fprintf(out_, "refused: %s\n", dialog.last_error().c_str());
    }
}

} // namespace platform
