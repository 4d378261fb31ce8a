#pragma once
// The terminal driver: boxes and dialogs are asked on a terminal. The host uses it only when
// the user asked for it and standard input is a terminal.
#include "platform/api.h"
#include "platform/messagebox.h"

#include <cstdio>

namespace platform
{

class PLATFORM_API TerminalDriver : public UiDriver
{
public:
    // Null streams: standard input and standard error.
    explicit TerminalDriver(std::FILE* in = nullptr, std::FILE* out = nullptr);

    // True when standard input is a terminal.
    static bool available();

    // Lists the buttons and reads the choice: a number, a button name, or an empty line for
    // the default button; end of input also chooses the default.
    int message_box(WindowHandle owner, const char* text, const char* caption, unsigned style) override;
    // Shows the dialog and reads clicks (a number or a control's text), an empty line for
    // Enter or "q" to close it, until the dialog ends; end of input closes it.
    void run_dialog(DialogSession& dialog) override;

private:
    bool read_line(char* line, int room);

    std::FILE* in_;
    std::FILE* out_;
};

} // namespace platform
