#pragma once
// The batch driver: nobody is asked. Every box is printed (caption, text and the answer given)
// and answered with its default button, or with the answer the command line asked for when
// the box offers that button. A run of identical boxes is printed once with a count; the code
// still sees every one of them. A dialog is printed and confirmed with Enter.
#include "platform/api.h"
#include "platform/messagebox.h"

#include <cstdio>
#include <string>

namespace platform
{

class PLATFORM_API BatchDriver : public UiDriver
{
public:
    explicit BatchDriver(std::FILE* out = nullptr); // null: standard error
    ~BatchDriver() override;

    // The button to choose wherever a box has it; 0 restores the default buttons.
    void set_answer(int answer);

    int message_box(WindowHandle owner, const char* text, const char* caption, unsigned style) override;
    void run_dialog(DialogSession& dialog) override;

    // Prints the count of the run of repeated boxes that is still open.
    void flush();

private:
    std::FILE* out_;
    int answer_ = 0;
    std::string last_box_;
    unsigned repeats_ = 0;
};

} // namespace platform
