#include "platform/testdriver.h"

#include "platform/dialog.h"

#include <cstdio>

namespace platform
{

TestDriver::TestDriver() : previous_(set_ui_driver(this)) {}

TestDriver::~TestDriver()
{
    set_ui_driver(previous_);
}

void TestDriver::expect_box(int answer, const char* caption, const char* text)
{
    expected_.push_back(
        Expectation{false, answer, caption ? caption : "", caption != nullptr, text ? text : "", {}});
}

void TestDriver::expect_dialog(int template_id, DialogScript script)
{
    expected_.push_back(Expectation{true, template_id, "", false, "", std::move(script)});
}

void TestDriver::expect_dialog_clicks(int template_id, std::vector<int> control_ids)
{
    expect_dialog(template_id,
                  [this, ids = std::move(control_ids)](DialogSession& dialog)
                  {
                      for (int id : ids)
                          if (!dialog.click(id))
                              fail("scripted click refused: " + dialog.last_error());
                  });
}

void TestDriver::fail(std::string message)
{
    errors_.push_back(message);
    std::fprintf(stderr, "test driver: %s\n", message.c_str());
    if (hook_)
        hook_(message);
}

int TestDriver::message_box(WindowHandle, const char* text, const char* caption, unsigned style)
{
    std::string box_caption = caption ? caption : "";
    std::string box_text = text ? text : "";
    int answer = default_answer(style);
    std::string shown = "box [" + box_caption + "] \"" + box_text + "\"";

    if (next_ >= expected_.size() || expected_[next_].dialog)
        fail("unscripted " + shown);
    else
    {
        const Expectation& expected = expected_[next_++];
        int buttons[3];
        int count = box_buttons(style, buttons);
        bool offered = false;
        for (int i = 0; i < count; ++i)
            offered = offered || buttons[i] == expected.answer_or_template;
        if (expected.check_caption && expected.caption != box_caption)
            fail(shown + ": expected the caption [" + expected.caption + "]");
        else if (box_text.find(expected.text) == std::string::npos)
            fail(shown + ": expected a text containing \"" + expected.text + "\"");
        else if (!offered)
            fail(shown + ": has no " + button_name(expected.answer_or_template) + " button");
        else
            answer = expected.answer_or_template;
    }
    boxes_.push_back(Box{box_caption, box_text, style, answer});
    return answer;
}

void TestDriver::run_dialog(DialogSession& dialog)
{
    std::string shown = "dialog " + std::to_string(dialog.template_id()) + " \"" + dialog.caption() + "\"";
    if (next_ >= expected_.size() || !expected_[next_].dialog ||
        expected_[next_].answer_or_template != dialog.template_id())
    {
        fail("unscripted " + shown + "; closed from its frame");
        dialog.close();
        return;
    }
    DialogScript script = expected_[next_++].script;
    if (script)
        script(dialog);
    if (!dialog.ended())
    {
        fail(shown + " still open after its script; closed from its frame");
        dialog.close();
    }
}

std::string TestDriver::problems() const
{
    std::string text;
    for (const std::string& error : errors_)
        text += error + "\n";
    for (size_t i = next_; i < expected_.size(); ++i)
        text += expected_[i].dialog
                    ? "expected dialog " + std::to_string(expected_[i].answer_or_template) + " never came\n"
                    : "expected box answered " + std::string(button_name(expected_[i].answer_or_template)) +
                          " never came\n";
    return text;
}

} // namespace platform
