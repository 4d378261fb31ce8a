/*
 * Writes lines through Log and reads the files back to compare their whole text. A log has a main
 * and an auxiliary stream, each with its own file and indent depth; begin and end move the depth
 * of the selected stream, and say puts that many blanks before its text. Flags hold whether the
 * log is enabled, whether the files stay open between lines and which stream is selected. Two
 * tests also make the log the current one, so that reports of failed checks reach its auxiliary
 * stream while ScriptedBoxes answers their boxes.
 */
#include "basic/log.h"
#include "basic/runtimereporter.h"
#include "basic/str.h"
#include "scriptedboxes.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// Every test works in a temporary directory of its own: the log files are named relative to
// the current directory.

namespace
{

using quorv_test::read_file;
using quorv_test::TempDir;
using quorv_test::write_file;

// Expected both as the text of the box and, behind a prefix, as a line in the auxiliary file.
const char depth_message[] = "Log::say indent exceeds 100. PLEASE NOTIFY KPW!";

} // namespace

// The name is cut at the last "." of its file part and "_aux" goes in between: "run.1.txt" becomes
// "run.1" + "_aux" + ".txt". A name without an extension still gets the "." after "_aux".
TEST(Log, AuxiliaryNameSitsBesideTheMainName)
{
    const struct
    {
        const char* main;
        const char* auxiliary;
    } cases[] = {
        {"game.log", "game_aux.log"},
        {"game", "game_aux."}, // no "." in the name
        {"run.1.txt", "run.1_aux.txt"},
        {"logs/game.log", "logs/game_aux.log"},
        {"game.", "game._aux."}, // a "." at the very end is not cut
        // A "." in a folder name starts no extension: the companion stays in the folder.
        {".\\game", ".\\game_aux."},
        {"run.d/game", "run.d/game_aux."},
        {"run.d\\game.", "run.d\\game._aux."},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Log::derive_auxiliary_name(String(c.main)).chars(), c.auxiliary) << c.main;
}

TEST(Log, BeginSayEndGiveThreeIndentedLines)
{
    // With true the new directory becomes the current one, which the relative names below depend
    // on.
    TempDir dir(true);
    Log log;
    ASSERT_EQ(log.open(String(".\\game.log"), 0, false), Log::opened); // the current directory
    // open was given 0 and sets the enabled flag itself.
    EXPECT_EQ(log.flags(), Log::enabled);
    log.begin(String("load"));
    log.say(String("x"));
    log.end(String("load"));
    // begin writes its line before it goes one level deeper, and end steps back before it writes,
    // so both lines align and only the text between them is indented.
    EXPECT_EQ(read_file("game.log"), "BEGIN load\n x\nEND load\n");
    EXPECT_EQ(read_file("game_aux.log"), "");
    EXPECT_EQ(log.main_indent(), 0);
}

TEST(Log, EachVariantFormatsItsValues)
{
    TempDir dir(true);
    Log log;
    ASSERT_EQ(log.open(String("game.log"), 0, false), Log::opened);
    const float floats[7] = {1.5f, -2.0f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    // 4000000000 does not fit a signed 32-bit integer, so a signed format would show up as a
    // negative number.
    const std::uint32_t unsigneds[7] = {4000000000u, 0, 7, 1, 2, 3, 4};
    const std::int32_t signeds[7] = {3, -1, 5, 6, 7, 8, 9};
    // Hexadecimal values are padded to at least four digits, and longer ones are not cut: 255
    // gives "00ff", 0x12345 keeps all five.
    const Log::HexValues hex = {{255, 0x12345, 0, 0xabcd}};

    const String t("t");
    const String u("u");
    const String none;
    // The call is stored rather than made at once, so that the file can be checked after each
    // single line.
    struct Line
    {
        std::function<void()> say;
        const char* expected;
    };
    // The last argument is the number of values to write. An empty second text adds no extra
    // blank. Counts are clamped: 12 becomes 7, a hexadecimal 9 becomes 4 and -3 becomes 0, which
    // leaves just the text.
    const Line lines[] = {
        {[&] { log.say(t, u, signeds, 2); }, "t u 3 -1\n"},
        {[&] { log.say(t, none, hex, 1); }, "t 00ff\n"},
        {[&] { log.say(t, none, hex, 4); }, "t 00ff 12345 0000 abcd\n"},
        {[&] { log.say(t, none, floats, 2); }, "t 1.500000 -2.000000\n"},
        {[&] { log.say(t, u, unsigneds, 3); }, "t u 4000000000 0 7\n"},
        {[&] { log.say(t, u, signeds, 0); }, "t u\n"},
        {[&] { log.say(t, none, signeds, 7); }, "t 3 -1 5 6 7 8 9\n"},
        // Counts outside the variant's range are taken into it.
        {[&] { log.say(t, none, signeds, 12); }, "t 3 -1 5 6 7 8 9\n"},
        {[&] { log.say(t, none, hex, 9); }, "t 00ff 12345 0000 abcd\n"},
        {[&] { log.say(t, none, signeds, -3); }, "t\n"},
        // A text is written as it is, never read as a format.
        {[&] { log.say(String("100% %s %n")); }, "100% %s %n\n"},
        {[&] { log.say(String()); }, "\n"},
    };
    // Collects the lines so far, because the file keeps growing through the loop.
    std::string expected;
    for (const Line& line : lines)
    {
        line.say();
        // With flag 4 clear the file is complete after every line.
        expected += line.expected;
        EXPECT_EQ(read_file("game.log"), expected);
        EXPECT_FALSE(log.main_file_open());
    }
}

TEST(Log, EndAtDepthZeroStaysThereAndWritesNoLine)
{
    TempDir dir(true);
    // Built before the unmatched end, whose complaint goes to the debug output and not to the log
    // file.
    DebugOutput debug;
    Log log;
    ASSERT_EQ(log.open(String("game.log"), 0, false), Log::opened);
    log.end(String("load"));
    // The depth stays at 0 instead of going to -1, so the next line has no indent.
    EXPECT_EQ(log.main_indent(), 0);
    EXPECT_EQ(debug.text, "UNBALANCED BEGINS AND ENDS!!\n");
    log.say(String("x"));
    EXPECT_EQ(read_file("game.log"), "x\n");
}

TEST(Log, AuxiliaryStreamHasItsOwnFileAndDepth)
{
    TempDir dir(true);
    Log log;
    ASSERT_EQ(log.open(String("game.log"), 0, false), Log::opened);
    log.begin(String("main"));
    log.select_auxiliary();
    log.say(String("aux"));
    // An empty title writes no BEGIN line but still deepens the indent, as the blank before
    // "deeper" shows.
    log.begin(String());
    log.say(String("deeper"));
    // Going back to the main stream finds its depth as it was left, 1, whatever happened in the
    // auxiliary one.
    log.deselect_auxiliary();
    log.say(String("back"));
    EXPECT_EQ(read_file("game.log"), "BEGIN main\n back\n");
    EXPECT_EQ(read_file("game_aux.log"), "aux\n deeper\n");
    EXPECT_EQ(log.main_indent(), 1);
    EXPECT_EQ(log.auxiliary_indent(), 1);
}

TEST(Log, KeepOpenHoldsBothFilesUntilClose)
{
    TempDir dir(true);
    Log log;
    ASSERT_EQ(log.open(String("game.log"), Log::keep_open, false), Log::opened);
    EXPECT_TRUE(log.main_file_open());
    EXPECT_TRUE(log.auxiliary_file_open());
    log.say(String("held"));
    // A file held open may still have the line in its buffer, so it is flushed before it is read.
    // Flushing does not close it.
    log.flush();
    EXPECT_EQ(read_file("game.log"), "held\n");
    EXPECT_TRUE(log.main_file_open());

    log.close();
    EXPECT_FALSE(log.main_file_open());
    EXPECT_FALSE(log.auxiliary_file_open());
    // close clears the enabled flag and both names as well, so the say further down writes
    // nothing.
    EXPECT_EQ(log.flags(), 0);
    EXPECT_TRUE(log.main_name().is_empty());
    EXPECT_TRUE(log.auxiliary_name().is_empty());
    log.say(String("after close"));
    EXPECT_EQ(read_file("game.log"), "held\n");
}

TEST(Log, OpenAppendsOrEmptiesAndRestartEmpties)
{
    TempDir dir(true);
    write_file("game.log", "old\n");
    write_file("game_aux.log", "old aux\n");
    // Runs the same steps with files closed after each line and with files held open. The cast
    // gives both list entries the type int, which the loop needs.
    for (int flags : {0, int{Log::keep_open}})
    {
        Log log;
        // The last argument chooses between appending (true) and emptying (false); it applies to
        // the companion file too.
        ASSERT_EQ(log.open(String("game.log"), flags, true), Log::opened);
        log.say(String("new"));
        log.flush();
        EXPECT_EQ(read_file("game.log"), "old\nnew\n") << flags;
        EXPECT_EQ(read_file("game_aux.log"), "old aux\n") << flags;

        // restart empties both files and leaves the log usable. Only with keep_open is the main
        // file open afterwards.
        log.restart();
        EXPECT_EQ(read_file("game.log"), "") << flags;
        EXPECT_EQ(read_file("game_aux.log"), "") << flags;
        EXPECT_EQ(log.main_file_open(), flags == Log::keep_open);
        log.say(String("after restart"));
        log.flush();
        EXPECT_EQ(read_file("game.log"), "after restart\n") << flags;

        ASSERT_EQ(log.open(String("game.log"), flags, false), Log::opened);
        EXPECT_EQ(read_file("game.log"), "") << flags;
        // Restores the old contents for the second round.
        write_file("game.log", "old\n");
        write_file("game_aux.log", "old aux\n");
    }
}

TEST(Log, AFileThatCannotBeOpenedLeavesTheLogDisabled)
{
    TempDir dir(true);
    Log log;
    EXPECT_EQ(log.open(String("missing/game.log"), Log::enabled | Log::keep_open, false), Log::cannot_open);
    // The caller passed enabled, yet a failed open clears it, so later lines are dropped.
    EXPECT_EQ(log.flags() & Log::enabled, 0);
    EXPECT_FALSE(log.main_file_open());
    EXPECT_FALSE(log.auxiliary_file_open());
    log.say(String("dropped"));
    // The folder does not exist, so read_file gives an empty text for a missing file.
    EXPECT_EQ(read_file("missing/game.log"), "");

    // The main file opens, its companion does not: nothing stays open either.
    std::filesystem::create_directory("game_aux.log");
    // A directory now has the companion's name, so it cannot be opened as a file. The main file
    // has to be closed again.
    EXPECT_EQ(log.open(String("game.log"), Log::keep_open, false), Log::cannot_open);
    EXPECT_FALSE(log.main_file_open());
    EXPECT_FALSE(log.auxiliary_file_open());
    EXPECT_EQ(log.flags() & Log::enabled, 0);
}

TEST(Log, ABuiltLogWritesNothing)
{
    TempDir dir(true);
    Log log;
    // A new log has no flags set, so say, begin and restart do nothing until open succeeds.
    EXPECT_EQ(log.flags(), 0);
    log.say(String("x"));
    log.begin(String("b"));
    log.restart();
    EXPECT_EQ(log.open(String(), 0, false), Log::opened); // no name: enabled, still no file
    EXPECT_EQ(log.flags(), Log::enabled);
    log.say(String("y"));
    EXPECT_EQ(read_file("game.log"), "");
}

TEST(Log, LinesDeeperThan100AreDroppedAndReportedOncePerSite)
{
    TempDir dir(true);
    Log log;
    // Makes this log the one that receives the reports checked at the end.
    set_current_log(&log);
    ASSERT_EQ(log.open(String("game.log"), 0, false), Log::opened);
    ScriptedBoxes boxes;
    // Empty titles write no lines, so the file stays empty while the depth climbs to 100, the last
    // depth that is still written.
    for (int i = 0; i < 100; ++i)
        log.begin(String());
    log.say(String("at 100"));

    boxes.expect_box(platform::id_ignore, "VNK QUORV run time ERROR", depth_message); // begin's site
    log.begin(String());
    // begin reports at depth 101 but still counts the level, so a matching end is needed for it.
    EXPECT_EQ(log.main_indent(), 101);
    log.begin(String()); // that site is off now

    boxes.expect_box(platform::id_ignore, "VNK QUORV run time ERROR", depth_message); // signed say
    log.say(String("too deep"));
    log.say(String("too deep"));
    // The signed and the hexadecimal say check the depth at separate sites. Ignore on the signed
    // one leaves this one reporting, and Retry keeps it on for the next call.
    boxes.expect_box(platform::id_retry, "VNK QUORV run time ERROR", depth_message); // hexadecimal say
    log.say(String("too deep"), String(), Log::HexValues{}, 0);
    boxes.expect_box(platform::id_ignore, "VNK QUORV run time ERROR", depth_message); // still on after Retry
    log.say(String("too deep"), String(), Log::HexValues{}, 0);
    log.say(String("too deep"), String(), Log::HexValues{}, 0);

    // Two begins went past 100, so two ends bring the depth from 102 back to 100.
    log.end(String());
    log.end(String());
    log.say(String("back at 100"));
    EXPECT_EQ(read_file("game.log"),
              std::string(100, ' ') + "at 100\n" + std::string(100, ' ') + "back at 100\n");
    const std::string report_line = std::string("RUN TIME WARNING: ") + depth_message + "\n";
    // Four boxes were shown and each left one line; the silenced calls left none. The lines have
    // no indent because the auxiliary depth is still 0.
    EXPECT_EQ(read_file("game_aux.log"), report_line + report_line + report_line + report_line);
    // The log is a local variable and must not stay current after the test.
    set_current_log(nullptr);
}

TEST(Log, AReportFromADeepAuxiliaryStreamDoesNotComeBack)
{
    TempDir dir(true);
    Log log;
    set_current_log(&log);
    ASSERT_EQ(log.open(String("game.log"), 0, false), Log::opened);
    ScriptedBoxes boxes;
    log.select_auxiliary();
    for (int i = 0; i < 100; ++i)
        log.begin(String());
    // The report's own line would be too deep as well: it is dropped, not reported again.
    boxes.expect_box(platform::id_retry, "VNK QUORV run time ERROR", depth_message);
    // This takes the auxiliary stream to depth 101. The report is to be logged in that same
    // stream, where a second depth report would start the cycle again.
    log.begin(String());
    boxes.expect_box(platform::id_ignore, "VNK QUORV run time WARNING", "elsewhere");
    bool site = false;
    report_failed_check("elsewhere", 1, "basic/test", site, RunTimeReporter::warning);
    // One box for begin and one for the warning: the dropped report lines caused no box of their
    // own.
    EXPECT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(read_file("game_aux.log"), "");
    // The hook gives the caller back the stream it had selected.
    EXPECT_NE(log.flags() & Log::auxiliary_selected, 0);
    set_current_log(nullptr);
}

TEST(Log, ReporterHookRestoresTheMainStream)
{
    TempDir dir(true);
    Log log;
    ASSERT_EQ(log.open(String("game.log"), 0, false), Log::opened);
    // say_auxiliary selects the auxiliary stream for one line, and the plain say after it goes to
    // the main file again.
    log.say_auxiliary(String("to aux"));
    log.say(String("to main"));
    EXPECT_EQ(read_file("game_aux.log"), "to aux\n");
    EXPECT_EQ(read_file("game.log"), "to main\n");
}
