#pragma once
// The command line's answers to the exporter's dialogs. `--type animation --stats` become
// clicks on the real controls of the options dialog, found by their texts ("Animation",
// "Display Stats"), exactly as a user would make them; the dialog procedure then reads the
// controls as it always does. Everything else (message boxes, the statistics dialog, a dialog
// after the scripted clicks when it is to be shown) goes to the user's driver: the batch
// driver, or the terminal driver with --interactive.
#include "platform/dialog.h"
#include "platform/messagebox.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

class DialogAnswers final : public platform::UiDriver
{
public:
    // `show_answered`: after its clicks an answered dialog is handed to `user` (to print it,
    // or to let the user go on); otherwise it is confirmed with Enter without a word.
    DialogAnswers(platform::UiDriver& user, bool show_answered);

    // Clicks, in order, on the controls with these texts whenever dialog `template_id` runs.
    void answer(int template_id, std::vector<std::string> clicks);
    // Dialog `template_id` is a report (the statistics): its caption and, per group box, the
    // texts inside it go to `out` ("  Before: Num Verts: 4, Num Faces: 2"), and it is
    // confirmed with Enter, without the user's driver.
    void print(int template_id, std::FILE* out);

    int message_box(platform::WindowHandle owner, const char* text, const char* caption,
                    unsigned style) override;
    void run_dialog(platform::DialogSession& dialog) override;

    // Why a scripted click was not taken ("... "Building" is disabled"); the dialog was
    // then closed from its frame. Empty when every click was taken.
    const std::string& refusal() const { return refusal_; }
    // The result the last run of the dialog ended with; none when it was left open (and
    // then closed from its frame by the runner).
    std::optional<std::intptr_t> last_result(int template_id) const;

private:
    platform::UiDriver& user_;
    bool show_answered_;
    std::map<int, std::vector<std::string>> answers_;
    std::map<int, std::FILE*> printed_;
    std::map<int, std::optional<std::intptr_t>> results_;
    std::string refusal_;
};

// The dialog as its group boxes and the visible texts inside each, in template order: the
// caption, then one line per group box that holds any text. Texts outside every group box
// get a line of their own.
std::string grouped_picture(const platform::DialogSession& dialog);

// Installs a driver for as long as the object lives, then puts back the one before.
class InstalledDriver
{
public:
    explicit InstalledDriver(platform::UiDriver& driver) : previous_(platform::set_ui_driver(&driver)) {}
    ~InstalledDriver() { platform::set_ui_driver(previous_); }
    InstalledDriver(const InstalledDriver&) = delete;
    InstalledDriver& operator=(const InstalledDriver&) = delete;

private:
    platform::UiDriver* previous_;
};
