/*
 * Answers boxes and dialogs without a user and logs them to a stream. A box identical to the
 * previous one, answer included, is only counted, and flush writes that count before the next
 * different box, before a dialog or at destruction. The stream isn't closed here.
 */
#include "platform/batchdriver.h"

#include "platform/dialog.h"

namespace platform
{

BatchDriver::BatchDriver(std::FILE* out) : out_(out ? out : stderr) {}

BatchDriver::~BatchDriver()
{
    flush();
}

void BatchDriver::set_answer(int answer)
{
    answer_ = answer;
}

int BatchDriver::message_box(WindowHandle, const char* text, const char* caption, unsigned style)
{
    int answer = default_answer(style);
    int buttons[3];
    int count = box_buttons(style, buttons);
    for (int i = 0; i < count; ++i)
        if (buttons[i] == answer_)
            answer = answer_;

    std::string box = std::string("[") + (caption ? caption : "") + "] " + (text ? text : "") + "\n  -> " +
                      button_name(answer) + "\n";
    if (box == last_box_)
    {
        ++repeats_;
        return answer;
    }
    flush();
    last_box_ = box;
    std::fputs(box.c_str(), out_);
    std::fflush(out_);
    return answer;
}

void BatchDriver::run_dialog(DialogSession& dialog)
{
    flush();
    // A dialog ends the run, so the same box shown after it is printed in full again.
    last_box_.clear();
    std::fputs(describe_dialog(dialog).c_str(), out_);
    std::fputs("  -> Enter\n", out_);
    if (!dialog.press_default())
        std::fprintf(out_, "  refused: %s\n", dialog.last_error().c_str());
    std::fflush(out_);
}

void BatchDriver::flush()
{
    if (repeats_ > 0)
    {
        std::fprintf(out_, "  (the same box %u more time%s)\n", repeats_, repeats_ == 1 ? "" : "s");
        std::fflush(out_);
    }
    repeats_ = 0;
}

} // namespace platform
