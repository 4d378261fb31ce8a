/*
 * Turns a failed check into a log line and, when the severity is high enough, a modal box whose
 * answer decides between breaking into the debugger, silencing the check and ending the process.
 * `report_failed_check` tests the site flag before anything else; `report` then logs before it
 * compares the threshold, so hiding the boxes does not stop the logging. The threshold is kept
 * between reports, set from the preferences by `load` and put back by `unload`.
 */
#include "basic/runtimereporter.h"

#include "basic/log.h"
#include "basic/prefs.h"
#include "basic/str.h"
#include "platform/debugoutput.h"
#include "platform/messagebox.h"
#include "platform/process.h"

#include <cstdio>

namespace
{

constinit RunTimeReporter g_reporter;

struct SeverityTexts
{
    const char* caption_suffix;
    const char* text_suffix;
};

const SeverityTexts severity_texts[] = {
    {" run time WARNING", "\n\nSafe to Ignore: PROBABLY"},
    {" run time ERROR", "\n\nSafe to Ignore: UNLIKELY"},
    {" run time FATAL", "\n\nSafe to Ignore: NO"},
};

constexpr unsigned box_style = platform::mb::abort_retry_ignore | platform::mb::default_button3 |
                               platform::mb::icon_error | platform::mb::task_modal;

} // namespace

RunTimeReporter& run_time_reporter()
{
    return g_reporter;
}

void RunTimeReporter::load()
{
    int level = pref_int(String::constant("Dialog Error Level (0 - 3)"), 3, false, false);
    // Clamped so that no stored number can overflow the subtraction.
    level = level < 0 ? 0 : level > 3 ? 3 : level;
    // Level 3 gives threshold 0, so even a warning shows its box; level 1 gives 2, which leaves
    // fatal; level 0 gives 3, above all three named severities.
    threshold_ = 3 - level;
}

void RunTimeReporter::unload()
{
    threshold_ = 0;
}

void load_run_time_reporter()
{
    run_time_reporter().load();
}

void unload_run_time_reporter()
{
    run_time_reporter().unload();
}

void RunTimeReporter::write_log_line(const String& line)
{
    if (Log* log = current_log())
        log->say_auxiliary(line);
    else
    {
        // Before start-up and after shut-down there is no log; the line is not lost.
        String text(line);
        text.append_line_feed();
        platform::output_debug_string(text.chars());
    }
    std::fflush(nullptr);
}

int RunTimeReporter::report(const String& message, int line, const String& source_path, bool& site_flag,
                            int severity)
{
    (void)line, (void)source_path;
    String text(message);
    String log_line("RUN TIME WARNING: ");
    log_line.append(message);
    text.append("\n\n[Click RETRY to debug, IGNORE to turn this message off and continue]");
    String caption("VNK QUORV");
    // The severity indexes the table, whose rows follow the order of the enum. A number outside it
    // gets no suffixes but is still logged and compared with the threshold.
    if (severity >= warning && severity <= fatal)
    {
        caption.append(severity_texts[severity].caption_suffix);
        text.append(severity_texts[severity].text_suffix);
    }
    write_log_line(log_line);

    if (severity < threshold_)
        return 0;
    int answer = platform::message_box(nullptr, text.chars(), caption.chars(), box_style);
    if (answer == platform::id_abort)
    {
        int confirm = platform::message_box(nullptr, "DO YOU MEAN TO ABORT?", caption.chars(), box_style);
        if (confirm == platform::id_abort)
        {
            // At once: no static destructor may run in the middle of an export.
            if (Log* log = current_log())
                log->flush();
            platform::exit_process_now(3);
        }
        // Ignore in this second box leaves the site flag false, so the same check can report
        // again.
        return confirm == platform::id_retry ? 1 : 0;
    }
    if (answer == platform::id_retry)
        return 1;
    // Ignoring a fatal report still asks for the break and does not silence the check.
    if (severity == fatal)
        return 1;
    site_flag = true;
    return 0;
}

void report_failed_check(const char* message, int line, const char* source_path, bool& site_flag,
                         int severity)
{
    if (site_flag)
        return;
    String message_text = String::constant(message);
    String path_text = String::constant(source_path);
    if (run_time_reporter().report(message_text, line, path_text, site_flag, severity) == 1)
        platform::debug_break();
}
