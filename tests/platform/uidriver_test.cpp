/*
 * Drives the three message box drivers with fixed boxes and checks the button they return and the
 * text they print. The batch driver answers by itself, with the default button or one asked for
 * beforehand; the test driver answers from a script and records departures from it; the terminal
 * driver reads its answers from a stream. Capture supplies temporary files in place of the
 * console. It is declared before the driver that uses it, so the stream is still open when the
 * driver is destroyed.
 */
#include "platform/batchdriver.h"
#include "platform/messagebox.h"
#include "platform/terminaldriver.h"
#include "platform/testdriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace platform;

namespace
{

// A temporary stream and what was written to it.
struct Capture
{
    std::FILE* file = std::tmpfile();
    ~Capture() { std::fclose(file); }
    std::string text()
    {
        // A stream open for both directions needs a flush or a reposition between writing and
        // reading. The rewind makes the result start with the first byte written.
        std::fflush(file);
        std::rewind(file);
        std::string all;
        char chunk[512];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            all.append(chunk, got);
        return all;
    }
};

TEST(BatchDriver, AnswersEachButtonSetWithItsDefaultOrTheAskedButton)
{
    struct Case
    {
        unsigned style;
        int by_default;
        int when_ignore_asked;
        int when_no_asked;
    };
    // An asked answer counts only if the box has that button: asking for No turns yes_no from Yes
    // to No, but leaves abort_retry_ignore at Abort. The icon and modal bits in the third row must
    // not disturb the choice of default.
    const Case cases[] = {
        {mb::ok, id_ok, id_ok, id_ok},
        {mb::ok_cancel | mb::default_button2, id_cancel, id_cancel, id_cancel},
        {mb::abort_retry_ignore | mb::default_button3 | mb::icon_error | mb::task_modal, id_ignore, id_ignore,
         id_ignore},
        {mb::abort_retry_ignore, id_abort, id_ignore, id_abort},
        {mb::yes_no_cancel | mb::default_button2, id_no, id_no, id_no},
        {mb::yes_no, id_yes, id_yes, id_no},
        {mb::retry_cancel | mb::default_button2, id_cancel, id_cancel, id_cancel},
    };
    Capture out;
    BatchDriver batch(out.file);
    for (const Case& c : cases)
    {
        EXPECT_EQ(default_answer(c.style), c.by_default) << c.style;
        // Zero withdraws the answer left over from the previous row, so the default shows again.
        batch.set_answer(0);
        EXPECT_EQ(batch.message_box(nullptr, "t", "c", c.style), c.by_default) << c.style;
        batch.set_answer(id_ignore);
        EXPECT_EQ(batch.message_box(nullptr, "t", "c", c.style), c.when_ignore_asked) << c.style;
        batch.set_answer(id_no);
        EXPECT_EQ(batch.message_box(nullptr, "t", "c", c.style), c.when_no_asked) << c.style;
    }
}

TEST(BatchDriver, PrintsRepeatedBoxesOnceWithACount)
{
    Capture out;
    {
        // The count of the last box is final only when no further box can come, so the driver's
        // scope ends before the text is read.
        BatchDriver batch(out.file);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(batch.message_box(nullptr, "No Controller in:Bip01", "Error", mb::ok), id_ok);
        EXPECT_EQ(batch.message_box(nullptr, "Aborting due to a heap shortage!", "Heap Notice!!", mb::ok),
                  id_ok);
        EXPECT_EQ(batch.message_box(nullptr, "Aborting due to a heap shortage!", "Heap Notice!!", mb::ok),
                  id_ok);
    }
    EXPECT_EQ(out.text(), "[Error] No Controller in:Bip01\n  -> OK\n"
                          "  (the same box 2 more times)\n"
                          "[Heap Notice!!] Aborting due to a heap shortage!\n  -> OK\n"
                          "  (the same box 1 more time)\n");
}

TEST(TestDriver, AnswersScriptedBoxesAndFailsOnAnythingElse)
{
    // Declared outside the driver's scope because the hook holds a reference to it.
    std::vector<std::string> hooked;
    {
        TestDriver driver;
        driver.set_error_hook([&](const std::string& error) { hooked.push_back(error); });
        EXPECT_EQ(ui_driver(), &driver);
        // Entries are used up in order, one per box, and the text need only occur somewhere in the
        // box's text.
        driver.expect_box(id_abort, "VNK QUORV run time WARNING", "Safe to Ignore: PROBABLY");
        driver.expect_box(id_yes); // not a button of the box that comes
        driver.expect_box(id_ok, "Other");

        unsigned style = mb::abort_retry_ignore | mb::default_button3;
        EXPECT_EQ(message_box(nullptr, "x\n\nSafe to Ignore: PROBABLY", "VNK QUORV run time WARNING", style),
                  id_abort);
        EXPECT_TRUE(driver.errors().empty());
        // The scripted Yes is not on this box, so the error is recorded and the box's default, its
        // third button, is returned.
        EXPECT_EQ(message_box(nullptr, "second", "VNK QUORV", style), id_ignore);
        EXPECT_EQ(message_box(nullptr, "third", "Wrong", mb::ok), id_ok);
        // The mismatched third box used up the last entry, so this one finds none and gets its
        // default.
        EXPECT_EQ(message_box(nullptr, "unscripted", "Extra", style), id_ignore);

        ASSERT_EQ(driver.errors().size(), 3u);
        EXPECT_NE(driver.errors()[0].find("has no Yes button"), std::string::npos) << driver.errors()[0];
        EXPECT_NE(driver.errors()[1].find("expected the caption [Other]"), std::string::npos);
        EXPECT_NE(driver.errors()[2].find("unscripted box [Extra] \"unscripted\""), std::string::npos);
        EXPECT_EQ(hooked, driver.errors());
        ASSERT_EQ(driver.boxes().size(), 4u);
        EXPECT_EQ(driver.boxes()[0].answer, id_abort);

        // An expectation still open is no error yet, but problems() reports it.
        driver.expect_dialog(102, nullptr);
        EXPECT_NE(driver.problems().find("expected dialog 102 never came"), std::string::npos);
    }
    EXPECT_EQ(ui_driver(), nullptr);
}

TEST(TerminalDriver, ReadsNumbersNamesAndDefaults)
{
    Capture in, out;
    // Five boxes share these lines: a number, a name in lower case, an empty line, then a refused
    // word with its replacement 2. The fifth box meets the end of input.
    std::fputs("3\nretry\n\nbogus\n2\n", in.file);
    // Without this the driver would start reading at the end of what was just written.
    std::rewind(in.file);
    TerminalDriver terminal(in.file, out.file);
    unsigned style = mb::abort_retry_ignore | mb::default_button3;
    EXPECT_EQ(terminal.message_box(nullptr, "text", "caption", style), id_ignore);
    EXPECT_EQ(terminal.message_box(nullptr, "text", "caption", style), id_retry);
    EXPECT_EQ(terminal.message_box(nullptr, "text", "caption", style), id_ignore); // empty line: default
    EXPECT_EQ(terminal.message_box(nullptr, "text", "caption", style),
              id_retry); // after "bogus", asked again
    EXPECT_EQ(terminal.message_box(nullptr, "text", "caption", mb::yes_no), id_yes); // end of input: default
    std::string shown = out.text();
    EXPECT_NE(shown.find("[caption]\ntext\n  1) Abort  2) Retry  3) Ignore (default)"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("no such button: bogus"), std::string::npos);
}

} // namespace
