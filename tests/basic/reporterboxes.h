#pragma once
// A user-interface driver for tests of checks that report: each box a test expects is
// scripted with the answer to give; any other box fails the test. It also collects the
// debugger output, where the reporter's log line goes.
#include "platform/debugoutput.h"
#include "platform/messagebox.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

class ReporterBoxes : public platform::UiDriver
{
public:
    struct Box
    {
        std::string caption;
        std::string text;
        unsigned style;
    };

    ReporterBoxes()
    {
        previous_driver_ = platform::set_ui_driver(this);
        platform::set_debug_sink(&ReporterBoxes::collect, this);
    }
    ~ReporterBoxes() override
    {
        platform::set_ui_driver(previous_driver_);
        platform::set_debug_sink(nullptr, nullptr);
        EXPECT_TRUE(answers_.empty()) << answers_.size() << " expected box(es) never shown";
    }

    // The next box is expected and closed with `answer` (a platform::DialogResult).
    void expect_box(int answer) { answers_.push_back(answer); }

    int message_box(platform::WindowHandle, const char* text, const char* caption, unsigned style) override
    {
        shown.push_back({caption ? caption : "", text ? text : "", style});
        if (answers_.empty())
        {
            ADD_FAILURE() << "unexpected box \"" << shown.back().caption << "\": " << shown.back().text;
            return platform::id_ignore;
        }
        int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    std::vector<Box> shown;
    std::string debug_output;

private:
    static void collect(const char* text, void* context)
    {
        static_cast<ReporterBoxes*>(context)->debug_output += text;
    }

    std::deque<int> answers_;
    platform::UiDriver* previous_driver_ = nullptr;
};
