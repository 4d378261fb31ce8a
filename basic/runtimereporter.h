#pragma once
// The run-time reporter: every consistency check of the foundation and the engine library
// reports a failure here. The message goes to the log line "RUN TIME WARNING: ..." and,
// when its severity reaches the threshold, into a modal box where the user can break into
// the debugger (Retry), turn that check off (Ignore) or end the process (Abort, confirmed).
//
// Calling contract of every check:
//   1. when the check fails and the site flag is false, call `report`;
//   2. when it returns 1, break into the debugger at the call site (`debug_break` does
//      nothing without a debugger, so the host goes on);
//   3. go on with the operation as its owner defines.
// `report_failed_check` below does 1 and 2 in one call.
class String;

class RunTimeReporter
{
public:
    enum Severity : int
    {
        warning = 0,
        error = 1,
        fatal = 2
    };

    // The threshold of dialog level 3, the default: every report shows its box.
    static constexpr int default_threshold = 0;

    constexpr RunTimeReporter() = default;

    // At module load: the threshold becomes 3 - the setting "Dialog Error Level (0 - 3)"
    // (default 3, so every box is shown). A level outside 0..3 counts as the nearest of them.
    void load();
    // At module unload: the threshold goes back to 0.
    void unload();

    // Reports one failed check; `line` and `source_path` identify the site and appear neither
    // in the box nor in the log. Returns 1 when the caller should break into the debugger.
    int report(const String& message, int line, const String& source_path, bool& site_flag, int severity);

    // A report is shown in a box only when its severity is at least the threshold.
    int threshold() const { return threshold_; }
    void set_threshold(int threshold) { threshold_ = threshold; }

private:
    // The log line goes to the auxiliary stream of the current log (to the debugger output
    // while there is none), then every open stream of the run-time library is flushed.
    void write_log_line(const String& line);

    int threshold_ = default_threshold;
};

// The process-wide reporter. It is constant-initialised, so checks may report from the first
// instruction of the process on, before and after the start-up routine.
RunTimeReporter& run_time_reporter();

// The reporter's process object: `load` and `unload` of the process-wide reporter.
void load_run_time_reporter();
void unload_run_time_reporter();

// The whole calling contract for a site with a literal message and source path.
void report_failed_check(const char* message, int line, const char* source_path, bool& site_flag,
                         int severity);
