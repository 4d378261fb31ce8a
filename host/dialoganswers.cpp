/*
 * Plays prepared clicks on dialogs, looked up by template id, with the wrapped driver as fallback.
 * Scripts given to answer() must be in place before run_dialog() meets their dialog; last_result()
 * then tells how the latest run of that template ended.
 */
#include "host/dialoganswers.h"

DialogAnswers::DialogAnswers(platform::UiDriver& user, bool show_answered)
    : user_(user), show_answered_(show_answered)
{
}

void DialogAnswers::answer(int template_id, std::vector<std::string> clicks)
{
    // A second script for the same template replaces the first.
    answers_[template_id] = std::move(clicks);
}

int DialogAnswers::message_box(platform::WindowHandle owner, const char* text, const char* caption,
                               unsigned style)
{
    return user_.message_box(owner, text, caption, style);
}

void DialogAnswers::run_dialog(platform::DialogSession& dialog)
{
    const int id = dialog.template_id();
    auto record = [&] {
        // A dialog that has not ended stores an empty value, which also wipes the result of an
        // earlier run.
        results_[id] = dialog.ended() ? std::optional<std::intptr_t>(dialog.result()) : std::nullopt;
    };

    auto script = answers_.find(id);
    if (script != answers_.end())
    {
        for (const std::string& text : script->second)
        {
            const int index = dialog.find_text(text.c_str());
            std::string why;
            if (index < 0)
                why = "the dialog \"" + dialog.caption() + "\" has no control \"" + text + "\"";
            else if (!dialog.click(dialog.control(static_cast<unsigned>(index)).id))
                why = dialog.last_error();
            // The first text that fails ends the script; later clicks are not tried.
            if (!why.empty())
            {
                refusal_ = why;
                dialog.close();
                record();
                return;
            }
        }
        if (!show_answered_)
        {
            // A scripted click may already have ended the dialog.
            if (!dialog.ended())
                dialog.press_default();
            record();
            return;
        }
    }
    if (!dialog.ended())
        user_.run_dialog(dialog);
    record();
}

std::optional<std::intptr_t> DialogAnswers::last_result(int template_id) const
{
    auto found = results_.find(template_id);
    return found == results_.end() ? std::nullopt : found->second;
}
