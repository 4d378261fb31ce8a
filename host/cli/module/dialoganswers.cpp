/*
 * Stands between the exporter and the user's driver. A dialog is answered by its scripted clicks,
 * printed as a report, or passed on to the user, according to what was registered for its template
 * id, so answer() and print() must be called before the dialog runs. How each run ended is kept
 * for last_result(), and a click that failed for refusal().
 */
#include "host/cli/module/dialoganswers.h"

#include "host/cli/messages.h"

DialogAnswers::DialogAnswers(platform::UiDriver& user, bool show_answered)
    : user_(user), show_answered_(show_answered)
{
}

void DialogAnswers::print(int template_id, std::FILE* out)
{
    // The stream is not owned: it must stay open as long as the dialog can run.
    printed_[template_id] = out;
}

void DialogAnswers::answer(int template_id, std::vector<std::string> clicks)
{
    answers_[template_id] = std::move(clicks);
}

int DialogAnswers::message_box(platform::WindowHandle owner, const char* text, const char* caption,
                               unsigned style)
{
    // A box can carry a name from the damaged input (a node's) or a library's words: it is
    // shown as every other message is, in lines of readable length without control bytes.
    const std::string shown_text = bounded_lines(text ? text : "");
    const std::string shown_caption = bounded_line(caption ? caption : "");
    return user_.message_box(owner, shown_text.c_str(), shown_caption.c_str(), style);
}

void DialogAnswers::run_dialog(platform::DialogSession& dialog)
{
    const int id = dialog.template_id();
    // Called on each way out of run_dialog. A later run of the same template replaces the earlier
    // result, and a dialog still open is recorded as having none.
    auto record = [&]
    { results_[id] = dialog.ended() ? std::optional<std::intptr_t>(dialog.result()) : std::nullopt; };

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
            // The first click that fails ends the script: the remaining clicks are not made and
            // the dialog is closed rather than confirmed with half the choices set. Nothing here
            // clears refusal_, so it can be read after later dialogs too.
            if (!why.empty())
            {
                refusal_ = why;
                dialog.close();
                record();
                return;
            }
        }
        // When answered dialogs are to be shown, control goes on below with the clicks already
        // made, to the printed report if one is registered, else to the user.
        if (!show_answered_)
        {
            if (!dialog.ended())
                dialog.press_default();
            record();
            return;
        }
    }
    auto printed = printed_.find(id);
    if (printed != printed_.end())
    {
        // Earlier standard output goes out first, so that it stays ahead of the picture when both
        // streams end in the same place.
        std::fflush(stdout);
        std::fputs(grouped_picture(dialog).c_str(), printed->second);
        std::fflush(printed->second);
        if (!dialog.ended())
            dialog.press_default();
        record();
        return;
    }
    if (!dialog.ended())
        user_.run_dialog(dialog);
    record();
}

std::string grouped_picture(const platform::DialogSession& dialog)
{
    using platform::ControlKind;
    auto inside = [](const platform::Rect& inner, const platform::Rect& outer)
    {
        // Shared edges count as inside; a text that sticks out on one side does not.
        return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
               inner.bottom <= outer.bottom;
    };
    std::vector<platform::ControlView> groups, texts;
    for (unsigned i = 0; i < dialog.control_count(); ++i)
    {
        platform::ControlView control = dialog.control(i);
        if (!control.visible)
            continue;
        if (control.kind == ControlKind::group_box)
            groups.push_back(control);
        else if (control.kind == ControlKind::static_text && !control.text.empty())
            texts.push_back(control);
    }
    std::string picture = dialog.caption() + "\n";
    // Marks the texts already written, so one lying in two overlapping groups appears once, under
    // the group that comes first in the dialog.
    std::vector<bool> placed(texts.size(), false);
    for (const platform::ControlView& group : groups)
    {
        std::string line;
        for (size_t t = 0; t < texts.size(); ++t)
            if (!placed[t] && inside(texts[t].rect, group.rect))
            {
                line += (line.empty() ? "" : ", ") + texts[t].text;
                placed[t] = true;
            }
        if (!line.empty())
            picture += "  " + group.text + ": " + line + "\n";
    }
    for (size_t t = 0; t < texts.size(); ++t)
        if (!placed[t])
            picture += "  " + texts[t].text + "\n";
    return picture;
}

std::optional<std::intptr_t> DialogAnswers::last_result(int template_id) const
{
    // A dialog that never ran and one left open both give no result.
    auto found = results_.find(template_id);
    return found == results_.end() ? std::nullopt : found->second;
}
