#include "basic/foundationslots.h"
#include "basic/log.h"
#include "basic/prefs.h"
#include "basic/processobjects.h"
#include "basic/runtimereporter.h"
#include "basic/str.h"
#include "scriptedboxes.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Every TEST runs in a process of its own (site flags are never reset) and inside a temporary
// directory of its own (".\zanthor.ini" and the logs live in the current directory).

namespace
{

using quorv_test::read_file;
using quorv_test::TempDir;
using quorv_test::write_file;

constexpr unsigned box_style = platform::mb::abort_retry_ignore | platform::mb::default_button3 |
                               platform::mb::icon_error | platform::mb::task_modal;
const std::string click_line = "\n\n[Click RETRY to debug, IGNORE to turn this message off and continue]";

int report(const char* message, bool& flag, int severity)
{
    return run_time_reporter().report(String(message), 42, String("basic/test"), flag, severity);
}

// The settings file with a dialog level, CRLF line ends as an editor on the target writes them.
void write_dialog_level(const char* level)
{
    write_file("zanthor.ini", std::string("[ZANTHOR]\r\nDialog Error Level (0 - 3)=") + level + "\r\n");
}

// The log the reporter writes to, opened on game.log in the current directory.
struct OpenLog
{
    OpenLog()
    {
        create_current_log();
        EXPECT_EQ(current_log()->open(String("game.log"), 0, false), Log::opened);
    }
    ~OpenLog() { destroy_current_log(); }
};

} // namespace

TEST(RunTimeReporter, DefaultLevelShowsEverySeverityWithItsCaptionAndText)
{
    TempDir dir(true);
    run_time_reporter().load(); // no settings file: level 3
    EXPECT_EQ(run_time_reporter().threshold(), 0);

    ScriptedBoxes boxes;
    const struct
    {
        int severity;
        const char* caption;
        const char* suffix;
    } cases[] = {
        {RunTimeReporter::warning, "VNK QUORV run time WARNING", "\n\nSafe to Ignore: PROBABLY"},
        {RunTimeReporter::error, "VNK QUORV run time ERROR", "\n\nSafe to Ignore: UNLIKELY"},
        {RunTimeReporter::fatal, "VNK QUORV run time FATAL", "\n\nSafe to Ignore: NO"},
        {7, "VNK QUORV", ""},
    };
    bool flag = false;
    for (const auto& c : cases)
    {
        boxes.expect_box(platform::id_retry, c.caption);
        EXPECT_EQ(report("Broken", flag, c.severity), 1);
        EXPECT_EQ(boxes.boxes().back().text, "Broken" + click_line + c.suffix);
        EXPECT_EQ(boxes.boxes().back().style, box_style);
    }
    EXPECT_FALSE(flag);
}

TEST(RunTimeReporter, LevelZeroWritesTheLogLineAndShowsNothing)
{
    TempDir dir(true);
    write_dialog_level("0");
    run_time_reporter().load();
    OpenLog log;
    ScriptedBoxes boxes; // nothing scripted: any box fails

    bool site = false;
    EXPECT_EQ(report("first", site, RunTimeReporter::warning), 0);
    EXPECT_EQ(report("second", site, RunTimeReporter::fatal), 0);
    EXPECT_FALSE(site);
    // The line says WARNING whatever the severity, and only the auxiliary file has it.
    EXPECT_EQ(read_file("game_aux.log"), "RUN TIME WARNING: first\nRUN TIME WARNING: second\n");
    EXPECT_EQ(read_file("game.log"), "");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(RunTimeReporter, LevelOneBoxesOnlyFatalReports)
{
    TempDir dir(true);
    write_dialog_level("1");
    run_time_reporter().load();
    OpenLog log;
    ScriptedBoxes boxes;

    bool error_site = false;
    EXPECT_EQ(report("error", error_site, RunTimeReporter::error), 0);
    EXPECT_FALSE(error_site);
    EXPECT_TRUE(boxes.boxes().empty());

    bool fatal_site = false;
    boxes.expect_box(platform::id_ignore, "VNK QUORV run time FATAL", "fatal");
    EXPECT_EQ(report("fatal", fatal_site, RunTimeReporter::fatal), 1); // Ignore on fatal: break
    EXPECT_FALSE(fatal_site);
    EXPECT_EQ(read_file("game_aux.log"), "RUN TIME WARNING: error\nRUN TIME WARNING: fatal\n");
}

TEST(RunTimeReporter, LoadReadsTheDialogLevel)
{
    TempDir dir(true);
    const struct
    {
        const char* level;
        int threshold;
    } cases[] = {
        {"0", 3},   {"1", 2},  {"2", 1},           {"3", 0},    {"0x2", 1},
        {"  2", 1}, {"", 3}, // empty reads as 0
        {"9", 0},   {"-4", 3}, {"-2147483648", 3}, {"junk", 3},
    };
    for (const auto& c : cases)
    {
        write_dialog_level(c.level);
        run_time_reporter().load();
        EXPECT_EQ(run_time_reporter().threshold(), c.threshold) << "level \"" << c.level << "\"";
    }
    run_time_reporter().unload();
    EXPECT_EQ(run_time_reporter().threshold(), 0);
}

TEST(RunTimeReporter, IgnoreSilencesThatSiteOnly)
{
    TempDir dir(true);
    run_time_reporter().load();
    OpenLog log;
    ScriptedBoxes boxes;
    bool site = false;
    bool other_site = false;

    boxes.expect_box(platform::id_ignore, "VNK QUORV run time ERROR");
    report_failed_check("error", 1, "basic/test", site, RunTimeReporter::error);
    EXPECT_TRUE(site);
    report_failed_check("error", 1, "basic/test", site, RunTimeReporter::error); // silent now
    boxes.expect_box(platform::id_ignore, "VNK QUORV run time WARNING");
    report_failed_check("warning", 2, "basic/test", other_site, RunTimeReporter::warning);
    EXPECT_TRUE(other_site);
    EXPECT_EQ(boxes.boxes().size(), 2u);
    // A silenced site does not reach the reporter at all, so it adds no log line either.
    EXPECT_EQ(read_file("game_aux.log"), "RUN TIME WARNING: error\nRUN TIME WARNING: warning\n");
}

TEST(RunTimeReporter, IgnoreOnFatalAsksForTheDebuggerAndKeepsTheSite)
{
    TempDir dir(true);
    ScriptedBoxes boxes;
    bool site = false;
    boxes.expect_box(platform::id_ignore);
    boxes.expect_box(platform::id_ignore);
    EXPECT_EQ(report("fatal", site, RunTimeReporter::fatal), 1);
    EXPECT_FALSE(site);
    EXPECT_EQ(report("fatal", site, RunTimeReporter::fatal), 1); // still reports
}

TEST(RunTimeReporter, AbortIsConfirmedByASecondBox)
{
    TempDir dir(true);
    ScriptedBoxes boxes;
    bool site = false;
    boxes.expect_box(platform::id_abort, "VNK QUORV run time ERROR");
    boxes.expect_box(platform::id_ignore, "VNK QUORV run time ERROR", "DO YOU MEAN TO ABORT?");
    EXPECT_EQ(report("x", site, RunTimeReporter::error), 0);
    EXPECT_FALSE(site); // Ignore in the second box does not turn the site off
    EXPECT_EQ(boxes.boxes()[1].text, "DO YOU MEAN TO ABORT?");
    EXPECT_EQ(boxes.boxes()[1].style, box_style);

    boxes.expect_box(platform::id_abort);
    boxes.expect_box(platform::id_retry);
    EXPECT_EQ(report("x", site, RunTimeReporter::error), 1);
    EXPECT_FALSE(site);
}

namespace
{
void note_exit_handler()
{
    write_file("exit-handler-ran", "yes");
}

// Answers Abort and notes each box on the main stream of the log, where the line waits in the
// stream's buffer: only the flush on the way out can bring it to the file.
struct AbortingUser : platform::UiDriver
{
    AbortingUser() : previous(platform::set_ui_driver(this)) {}
    ~AbortingUser() override { platform::set_ui_driver(previous); }
    int message_box(platform::WindowHandle, const char* text, const char*, unsigned) override
    {
        current_log()->say(String("box:"), String(text), static_cast<const std::int32_t*>(nullptr), 0);
        return platform::id_abort;
    }
    platform::UiDriver* previous;
};
} // namespace

TEST(RunTimeReporterDeathTest, ConfirmedAbortEndsTheProcessAtOnceWithCode3)
{
    // A forked child shares this directory, so what it leaves behind can be looked at here.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir(true);
    EXPECT_EXIT(
        {
            create_current_log();
            current_log()->open(String("game.log"), Log::keep_open, false); // lines wait in buffers
            std::atexit(note_exit_handler);
            AbortingUser user;
            bool site = false;
            report("x", site, RunTimeReporter::warning);
            write_file("went-on", "yes");
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(read_file("game.log"),
              "box: x" + click_line + "\n\nSafe to Ignore: PROBABLY\nbox: DO YOU MEAN TO ABORT?\n");
    EXPECT_EQ(read_file("game_aux.log"), "RUN TIME WARNING: x\n");
    EXPECT_EQ(read_file("exit-handler-ran"), ""); // no exit handler, no static destructor
    EXPECT_EQ(read_file("went-on"), "");
}

TEST(RunTimeReporter, WithoutALogTheLineGoesToTheDebuggerOutput)
{
    TempDir dir(true);
    ASSERT_EQ(current_log(), nullptr);
    DebugOutput debug;
    ScriptedBoxes boxes;
    boxes.expect_box(platform::id_retry);
    bool site = false;
    report("early", site, RunTimeReporter::warning);
    EXPECT_EQ(debug.text, "RUN TIME WARNING: early\n");
}

TEST(RunTimeReporter, WithoutADriverTheDefaultButtonAnswers)
{
    TempDir dir(true);
    bool site = false;
    // The batch answer is Ignore: the site turns itself off.
    EXPECT_EQ(report("batch", site, RunTimeReporter::error), 0);
    EXPECT_TRUE(site);
}

TEST(FoundationSlots, LogAndPreferencesAreBuiltBeforeTheReporterLoads)
{
    TempDir dir(true);
    write_dialog_level("1");
    fill_foundation_slots();
    start_process_objects();
    ASSERT_NE(current_log(), nullptr);
    ASSERT_NE(prefs_object(), nullptr);
    EXPECT_EQ(run_time_reporter().threshold(), 2);
    // The preferences object is the one the reporter's read went through.
    EXPECT_TRUE(prefs_object()->file.equals(".\\zanthor.ini"));
    EXPECT_TRUE(prefs_object()->section.equals("ZANTHOR"));
    EXPECT_EQ(prefs_object()->format, 0);

    stop_process_objects();
    EXPECT_EQ(current_log(), nullptr);
    EXPECT_EQ(prefs_object(), nullptr);
    EXPECT_EQ(run_time_reporter().threshold(), 0);
}
