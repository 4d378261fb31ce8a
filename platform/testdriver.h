#pragma once
// The test driver: every box and dialog must be scripted, in order. Anything else is a
// failure: the driver records a clear error (and calls the error hook, which a test can point
// at its framework), answers a box with its default button and closes a dialog from its frame.
// Constructing it installs it; destroying it puts back the driver that was installed before.
#include "platform/api.h"
#include "platform/messagebox.h"

#include <functional>
#include <string>
#include <vector>

namespace platform
{

class PLATFORM_API TestDriver : public UiDriver
{
public:
    using DialogScript = std::function<void(DialogSession&)>;

    struct Box
    {
        std::string caption;
        std::string text;
        unsigned style;
        int answer;
    };

    TestDriver();
    ~TestDriver() override;
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    // The next box is answered with `answer`; when given, its caption must be `caption` and
    // its text must contain `text`, and the answer must be one of its buttons.
    void expect_box(int answer, const char* caption = nullptr, const char* text = nullptr);
    // The next dialog must come from template `template_id`; the script operates it.
    void expect_dialog(int template_id, DialogScript script);
    // The next dialog is operated by clicks on these controls, in order; a refused click is
    // an error.
    void expect_dialog_clicks(int template_id, std::vector<int> control_ids);

    int message_box(WindowHandle owner, const char* text, const char* caption, unsigned style) override;
    void run_dialog(DialogSession& dialog) override;

    const std::vector<Box>& boxes() const { return boxes_; }
    const std::vector<std::string>& errors() const { return errors_; }
    // The errors and the expectations still waiting, one per line; empty when all went as scripted.
    std::string problems() const;

    void set_error_hook(std::function<void(const std::string&)> hook) { hook_ = std::move(hook); }

private:
    struct Expectation
    {
        bool dialog;
        int answer_or_template;
        std::string caption;
        bool check_caption;
        std::string text;
        DialogScript script;
    };

    void fail(std::string message);

    std::vector<Expectation> expected_;
    size_t next_ = 0;
    std::vector<Box> boxes_;
    std::vector<std::string> errors_;
    std::function<void(const std::string&)> hook_;
    UiDriver* previous_;
};

} // namespace platform
