#include "basic/runtimereporter.h"
#include "basic/str.h"
#include "reporterboxes.h"

#include <gtest/gtest.h>

namespace
{

int report(const char* message, bool& flag, int severity)
{
    return run_time_reporter().report(String(message), 42, String("basic/test"), flag, severity);
}

} // namespace

TEST(RunTimeReporter, BoxTextsPerSeverity)
{
    ReporterBoxes boxes;
    bool flag = false;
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
    for (const auto& c : cases)
    {
        boxes.expect_box(platform::id_retry);
        EXPECT_EQ(report("Broken", flag, c.severity), 1);
        EXPECT_EQ(boxes.shown.back().caption, c.caption);
        EXPECT_EQ(
            boxes.shown.back().text,
            std::string("Broken\n\n[Click RETRY to debug, IGNORE to turn this message off and continue]") +
                c.suffix);
        EXPECT_EQ(boxes.shown.back().style, platform::mb::abort_retry_ignore | platform::mb::default_button3 |
                                                platform::mb::icon_error | platform::mb::task_modal);
    }
    EXPECT_FALSE(flag);
    EXPECT_EQ(boxes.debug_output, "RUN TIME WARNING: Broken\nRUN TIME WARNING: Broken\n"
                                  "RUN TIME WARNING: Broken\nRUN TIME WARNING: Broken\n");
}

TEST(RunTimeReporter, IgnoreTurnsOffTheSiteExceptForFatal)
{
    ReporterBoxes boxes;
    bool site = false;
    bool other_site = false;
    boxes.expect_box(platform::id_ignore);
    EXPECT_EQ(report("error", site, RunTimeReporter::error), 0);
    EXPECT_TRUE(site);
    report_failed_check("error", 1, "basic/test", site, RunTimeReporter::error); // silent now
    boxes.expect_box(platform::id_ignore);
    report_failed_check("error", 2, "basic/test", other_site, RunTimeReporter::error);
    EXPECT_TRUE(other_site);

    bool fatal_site = false;
    boxes.expect_box(platform::id_ignore);
    EXPECT_EQ(report("fatal", fatal_site, RunTimeReporter::fatal), 1);
    EXPECT_FALSE(fatal_site);
    EXPECT_EQ(boxes.shown.size(), 3u);
}

TEST(RunTimeReporter, AbortAsksAgain)
{
    ReporterBoxes boxes;
    bool site = false;
    boxes.expect_box(platform::id_abort);
    boxes.expect_box(platform::id_ignore);
    EXPECT_EQ(report("x", site, RunTimeReporter::error), 0);
    EXPECT_FALSE(site);
    EXPECT_EQ(boxes.shown[1].text, "DO YOU MEAN TO ABORT?");
    EXPECT_EQ(boxes.shown[1].caption, "VNK QUORV run time ERROR");
    boxes.expect_box(platform::id_abort);
    boxes.expect_box(platform::id_retry);
    EXPECT_EQ(report("x", site, RunTimeReporter::error), 1);
}

TEST(RunTimeReporterDeathTest, ConfirmedAbortEndsTheProcessWithCode3)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ReporterBoxes boxes;
            boxes.expect_box(platform::id_abort);
            boxes.expect_box(platform::id_abort);
            bool site = false;
            report("x", site, RunTimeReporter::warning);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(RunTimeReporter, BelowTheThresholdOnlyTheLogLineIsWritten)
{
    ReporterBoxes boxes;
    run_time_reporter().set_threshold(1); // dialog level 2
    bool site = false;
    EXPECT_EQ(report("quiet", site, RunTimeReporter::warning), 0);
    EXPECT_FALSE(site);
    EXPECT_EQ(boxes.debug_output, "RUN TIME WARNING: quiet\n");
    boxes.expect_box(platform::id_ignore);
    EXPECT_EQ(report("loud", site, RunTimeReporter::error), 0);
    run_time_reporter().set_threshold(RunTimeReporter::default_threshold);
}

TEST(RunTimeReporter, WithoutADriverTheDefaultButtonAnswers)
{
    bool site = false;
    // The batch answer is Ignore: the site turns itself off.
    EXPECT_EQ(report("batch", site, RunTimeReporter::error), 0);
    EXPECT_TRUE(site);
}
