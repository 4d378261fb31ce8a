/*
 * Pins down how text is made fit to show: control characters and bytes that are not UTF-8 become
 * \xNN, and long text is cut with a count of what is left. The first tests call the bounding
 * functions directly; the later ones follow the same rules through DebugCapture's copy on stderr
 * and through a real quorv run.
 */
#include "host/cli/messages.h"
#include "host/cli/module/debugcapture.h"
#include "platform/debugoutput.h"
#include "runquorv.h"

#include <gtest/gtest.h>

namespace
{

TEST(BoundedLine, KeepsValidUtf8AndEscapesControlsAndInvalidBytes)
{
    // U+009B arrives as the valid sequence C2 9B and is still escaped, being a control. In the
    // broken sequences each byte is escaped by itself. The bone literal is split because a c
    // straight after \xB6 would be read as another hex digit.
    const std::pair<std::string, std::string> cases[] = {
        {"plain words", "plain words"},
        {"Kn\xC3\xB6"
         "chel \xE9\xAA\xA8 \xF0\x9F\xA6\xB4",
         "Kn\xC3\xB6"
         "chel \xE9\xAA\xA8 \xF0\x9F\xA6\xB4"},
        {"two\nlines\r\tand a bell\a", "two\\x0Alines\\x0D\\x09and a bell\\x07"},
        {"escape \x1B[2J del \x7F c1 \xC2\x9B", "escape \\x1B[2J del \\x7F c1 \\xC2\\x9B"},
        {"lone \xFF \x80 cut \xE2\x82", "lone \\xFF \\x80 cut \\xE2\\x82"},
        {"overlong \xC0\xAF surrogate \xED\xA0\x80 past \xF4\x90\x80\x80",
         "overlong \\xC0\\xAF surrogate \\xED\\xA0\\x80 past \\xF4\\x90\\x80\\x80"},
        {std::string("nul \0 inside", 12), "nul \\x00 inside"},
    };
    for (const auto& [text, line] : cases)
        EXPECT_EQ(bounded_line(text), line);
}

TEST(BoundedLine, CutsLongTextByCharactersAndSaysHowMuchIsLeft)
{
    EXPECT_EQ(bounded_line(std::string(10, 'a'), 4), "aaaa ... (6 more bytes)");
    // A character is never split: the cut falls between sequences.
    EXPECT_EQ(bounded_line("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9 ... (2 more bytes)");
    // 235400 less the 235000 reported leaves 400 characters shown, the value message_limit must
    // have.
    EXPECT_EQ(bounded_line(std::string(235400, 'x')).size(),
              message_limit + std::string(" ... (235000 more bytes)").size());
}

TEST(BoundedLine, TextOfSeveralLinesKeepsItsLinesEachBounded)
{
    // The \r of a \r\n pair goes with the line break, while the lone \r at the end is escaped.
    EXPECT_EQ(bounded_lines("one\r\ntwo\x1B\n\nend\r"), "one\ntwo\\x1B\n\nend\\x0D");
    EXPECT_EQ(bounded_lines("a\nb\nc\nd", 400, 2), "a\nb\n... (2 more lines)");
    EXPECT_EQ(bounded_lines(std::string(10, 'x') + "\ny", 4), "xxxx ... (6 more bytes)\ny");
}

// What the exporter says on its debugger output reaches the terminal with --verbose: a name
// from the damaged input in it is shown as in every message.
TEST(BoundedLine, TheExportersWordsShownWithVerboseAreBounded)
{
    testing::internal::CaptureStderr();
    {
        DebugCapture capture(true);
        platform::output_debug_string("QuorvExport: node \"a\x1B[2Jb\"\r\n");
        platform::output_debug_string("part of a line \a");
        // The captured line loses its \r\n but keeps the raw ESC byte; the escaping shows in the
        // copy on stderr.
        EXPECT_EQ(capture.lines().front(), "QuorvExport: node \"a\x1B[2Jb\"");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "QuorvExport: node \"a\\x1B[2Jb\"\npart of a line \\x07");
}

TEST(BoundedLine, EveryErrorOfQuorvIsOneBoundedLine)
{
    const std::string scene = "/no/such\n\x1B[31m\xFF" + std::string(5000, 'z') + ".json";
    const auto run = quorv_test::run_quorv({"info", scene});
    EXPECT_EQ(run.status, 2);
    // The first line break being the last byte proves there is one line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_LT(run.err.size(), 600u);
    EXPECT_EQ(run.err.rfind("quorv: error: /no/such\\x0A\\x1B[31m\\xFFzzz", 0), 0u) << run.err;
}

} // namespace
