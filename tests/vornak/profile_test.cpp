/*
 * Drives the section profiler with scripted counter readings, so that times, percentages and
 * report text can be checked exactly. The fixture writes a settings file and routes debug output
 * and message boxes into its own members; a test then adjusts the surroundings if it needs to,
 * calls start() to initialise the profiler, and supplies the ticks that the following begin, end,
 * report and reset calls consume in order. Results are read back from the profile nodes, the
 * report file, the captured output or the settings file. The last two tests leave the fixture
 * aside and check how the process-wide profiler is created, activated and destroyed.
 */
#include "vornak/profile.h"

#include "basic/processobjects.h"
#include "platform/counters.h"
#include "platform/cursor.h"
#include "platform/debugoutput.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/priority.h"
#include "platform/profilefile.h"
#include "platform/semaphore.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using quorv_test::read_file;
using quorv_test::write_file;

// Answers every box with Ignore and keeps what it was shown.
class BoxRecorder : public platform::UiDriver
{
public:
    int message_box(platform::WindowHandle, const char* text, const char* caption, unsigned) override
    {
        // A null text or caption is kept as an empty string, since building a std::string from a
        // null pointer is undefined.
        texts.push_back(text ? text : "");
        captions.push_back(caption ? caption : "");
        return platform::id_ignore;
    }
    std::vector<std::string> texts;
    std::vector<std::string> captions;
};

// The context is the string registered along with this sink; pieces are appended, so a test sees
// the output of several calls as one text.
void collect(const char* text, void* context)
{
    *static_cast<std::string*>(context) += text;
}

// Pads on the right and never cuts. The size test comes first because width - text.size() is
// unsigned and would wrap to a huge count for a longer text.
std::string pad(const std::string& text, size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// Reads one key back through the profile-file functions. The default "<missing>" makes an absent
// key distinguishable from one that was written with an empty value.
std::string setting(const char* key)
{
    char value[256];
    platform::get_private_profile_string("PROFILING", key, "<missing>", value, sizeof value, ".\\vornak.ini");
    return value;
}

// A profiler with sections 0 to 7 (0 "Program", 2 "Two", 3 "Three", ...) in a directory of
// its own, at 1 MHz on the performance counter from the settings file, whose counter
// readings the test supplies.
class ProfilerTest : public ::testing::Test
{
protected:
    // Prepares the surroundings but does not initialise the profiler, so a test can still replace
    // the settings file or the counter before calling start().
    void SetUp() override
    {
        write_file(dir_.file("vornak.ini"), "[PROFILING]\nFrequency=1000000\nQuery=1\n");
        platform::set_debug_sink(collect, &debug_);
        platform::set_ui_driver(&boxes_);
    }
    // The sink, the driver and the active profiler are process-wide and refer to members of this
    // fixture. They are cleared here, before those members are destroyed, so that nothing later
    // reaches a dead object.
    void TearDown() override
    {
        platform::set_ui_driver(nullptr);
        platform::set_debug_sink(nullptr, nullptr);
        set_active_profiler(nullptr);
    }

    void start()
    {
        profiler_.init(8);
        const char* names[] = {"Program", "One", "Two", "Three", "Four", "Five", "Six", "Seven"};
        for (int i = 0; i < 8; ++i)
            profiler_.set_name(i, String(names[i]));
    }
    // Queues raw ticks, not durations: a timed section needs one value for its opening and one for
    // its close, and its time is their difference.
    static void readings(std::vector<std::int64_t> ticks)
    {
        platform::script_performance_counter(ticks.data(), static_cast<unsigned>(ticks.size()));
    }
    std::string report()
    {
        profiler_.report();
        return read_file(dir_.file("profile.txt"));
    }

    // Declared first, so it is constructed before the profiler and outlives it.
    quorv_test::TempDir dir_{true};
    std::string debug_;
    BoxRecorder boxes_;
    SectionProfiler profiler_;
};

// Expected heading line. The columns after the event name are padded to the widths the measurement
// lines use, so a change of layout has to be made in both.
const std::string heading = pad("  Event Name", 45) + "  " + pad("Num Calls", 12) + "  " +
                            pad("Max Time", 12) + "  " + pad("Total Time", 12) + "  " +
                            pad("Time Per Call", 15) + "        " + pad("% of Section", 35) + "\n";

TEST_F(ProfilerTest, OneOpeningOf1000TicksAt1MHzIsTheWholeProgram)
{
    start();
    readings({5000, 6000});
    profiler_.begin(3);
    profiler_.end(3);
    std::string file = report();

    // 6000 - 5000 = 1000 ticks, and 1000 / 1,000,000 Hz = 0.001 s. With a single call the maximum,
    // the total and the time per call are all that same figure.
    std::string line = pad("  Three", 45) + "  " + "           1" + "  " + "    0.001000" + " " +
                       "    0.001000" + "  " + "  0.00100000000" + "  " + "100.00% of " + pad("Program", 35) +
                       "  " + "100.00% of PROGRAM\n";
    // The file gets a "Profile Data:" title ahead of the listing; the debug output gets the
    // listing alone.
    EXPECT_EQ(file, "\n\nProfile Data:\n" + heading + line + "=== end of profile list ===\n\n");
    EXPECT_EQ(debug_, heading + line + "=== end of profile list ===\n\n");
}

TEST_F(ProfilerTest, SectionsInsideATopLevelSectionAreUntrackedUnlessItIsExpanded)
{
    start();
    // The first nesting uses just 1000 and 3000, because an untracked section takes no reading:
    // section 3 gets 2000 ticks. The expanded nesting uses the other four, giving section 3
    // another 14000 - 10000 = 4000 and section 4 its own 12000 - 11000 = 1000.
    readings({1000, 3000, 10000, 11000, 12000, 14000});
    profiler_.begin(3);
    profiler_.begin(4);
    EXPECT_EQ(profiler_.untracked_depth(), 1);
    EXPECT_EQ(profiler_.current_section(), 4);
    profiler_.end(4);
    profiler_.end(3);
    ProfileNode* three = profiler_.child(profiler_.root(), 3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->total, 2000u);
    EXPECT_EQ(three->children, nullptr);

    // Expanded, the same nesting times section 4 as a child of section 3.
    three->set_expanded(true);
    profiler_.begin(3);
    profiler_.begin(4);
    EXPECT_EQ(profiler_.untracked_depth(), 0);
    profiler_.end(4);
    profiler_.end(3);
    std::string file = report();
    EXPECT_NE(file.find(pad("  Three", 45) + "  " + "           2"), std::string::npos) << file;
    EXPECT_NE(file.find(pad("    Four", 45) + "  " + "           1"), std::string::npos) << file;
    // Section 3 totals 2000 + 4000 = 6000 ticks over both openings, so section 4 has 1000 / 6000 =
    // 16.67%. The program's share is the same because section 3 is its sole top-level section.
    EXPECT_NE(file.find(" 16.67% of " + pad("Three", 35) + "   16.67% of PROGRAM"), std::string::npos)
        << file;
}

TEST_F(ProfilerTest, EndOfAnotherSectionReportsTheMismatchAndClosesWhatIsOpen)
{
    start();
    readings({1000, 1500});
    profiler_.begin(3);
    profiler_.end(5);

    ASSERT_EQ(boxes_.texts.size(), 1u);
    // rfind with position 0 matches at the start or not at all, so this checks the beginning of
    // the message and leaves the rest open.
    EXPECT_EQ(
        boxes_.texts[0].rfind("Profile Stack Mismatch! Expected : Five ---- Current Open : Three\n\n", 0), 0u)
        << boxes_.texts[0];
    EXPECT_EQ(boxes_.captions[0], "VNK QUORV run time ERROR");
    ProfileNode* three = profiler_.child(profiler_.root(), 3);
    // The mismatched end still closes section 3 as a normal call, charged 1500 - 1000 = 500 ticks,
    // and leaves the root current.
    EXPECT_EQ(three->calls, 1u);
    EXPECT_EQ(three->total, 500u);
    EXPECT_EQ(profiler_.current_node(), &profiler_.root());
    EXPECT_EQ(profiler_.open_count(), 0);
}

TEST_F(ProfilerTest, ANeverClosedSectionPrintsNoLineButCountsInTheProgram)
{
    start();
    // begin 2, end 2, begin 3, the report's reading, its fresh start, end 3.
    readings({1000, 2000, 3000, 6000, 7000, 8000});
    profiler_.begin(2);
    profiler_.end(2);
    profiler_.begin(3);
    std::string file = report();

    EXPECT_EQ(file.find("Three"), std::string::npos) << file;
    // The program's time is the sum of its top-level sections: 1000 for section 2 plus 6000 - 3000
    // = 3000 for the open section 3. Section 2 therefore has 1000 / 4000 = 25%; the gap between
    // 2000 and 3000 belongs to no section.
    EXPECT_NE(file.find(" 25.00% of " + pad("Program", 35) + "   25.00% of PROGRAM"), std::string::npos)
        << file;
    ProfileNode* three = profiler_.child(profiler_.root(), 3);
    EXPECT_EQ(three->total, 3000u);
    EXPECT_EQ(three->calls, 0u);
    // The time spent writing the report is not measured.
    profiler_.end(3);
    // The close adds 8000 - 7000 = 1000 to the 3000 already booked by the report. The maximum
    // stays at 3000 because the two stretches are compared separately, not as one opening of 4000.
    EXPECT_EQ(three->total, 4000u);
    EXPECT_EQ(three->max, 3000);
}

TEST_F(ProfilerTest, SettingsFileIsTakenWithoutMeasuringOrWriting)
{
    std::string before = read_file(dir_.file("vornak.ini"));
    start();
    EXPECT_EQ(profiler_.frequency(), 1000000.0);
    EXPECT_TRUE(SectionProfiler::using_performance_counter());
    EXPECT_EQ(platform::wait_cursor_count(), 0u);
    EXPECT_EQ(read_file(dir_.file("vornak.ini")), before);
    EXPECT_EQ(active_profiler(), &profiler_);
    EXPECT_EQ(profiler_.current_section(), 0);
}

TEST_F(ProfilerTest, WithoutAQuerySettingThePerformanceCounterIsTakenAndWrittenBack)
{
    write_file(dir_.file("vornak.ini"), "[PROFILING]\nFrequency=1000000\n");
    platform::set_performance_frequency(2000000);
    start();
    // The platform's 2 MHz replaces the 1 MHz in the file: without a Query entry the stored
    // frequency is not used.
    EXPECT_EQ(profiler_.frequency(), 2000000.0);
    EXPECT_TRUE(SectionProfiler::using_performance_counter());
    EXPECT_EQ(setting("Frequency"), "2000000.");
    EXPECT_EQ(setting("Query"), "1");
}

TEST_F(ProfilerTest, WithoutThePerformanceCounterTheTimeStampCounterIsCalibrated)
{
    std::remove("vornak.ini");
    platform::set_performance_counter_available(false);
    platform::limit_timed_waits(20);
    // 15e9 ticks over the 5-second wait: 3 GHz.
    const std::uint64_t stamps[] = {1000, 1000 + 15000000000ull};
    platform::script_time_stamp_counter(stamps, 2);
    start();

    // Exactly 3e9 results only if the tick difference is divided by the nominal 5 seconds,
    // whatever time the limited wait really took.
    EXPECT_EQ(profiler_.frequency(), 3e9);
    EXPECT_FALSE(SectionProfiler::using_performance_counter());
    EXPECT_EQ(setting("Frequency"), "3000000000.");
    EXPECT_EQ(setting("Query"), "0");
    EXPECT_EQ(platform::wait_cursor_count(), 1u);
    EXPECT_EQ(platform::current_cursor(), platform::cursor_arrow);
    EXPECT_EQ(platform::get_thread_priority(), platform::thread_priority_normal);
    EXPECT_EQ(platform::get_priority_class(), platform::normal_priority_class);

    // Later initialisations in the process reuse the calibration, whatever the file says.
    write_file(dir_.file("vornak.ini"), "[PROFILING]\nFrequency=5\nQuery=1\n");
    profiler_.init(8);
    EXPECT_EQ(profiler_.frequency(), 3e9);
    // A count still at 1 shows that no second calibration took place.
    EXPECT_EQ(platform::wait_cursor_count(), 1u);
}

TEST_F(ProfilerTest, CallsBeforeInitAndEndWithNothingOpenDoNothing)
{
    profiler_.begin(3);
    profiler_.end(3);
    profiler_.reset();
    profiler_.report();
    EXPECT_EQ(profiler_.current_node(), nullptr);
    EXPECT_EQ(profiler_.open_count(), 0);
    EXPECT_EQ(read_file(dir_.file("profile.txt")), "");

    start();
    // An end with nothing open is ignored silently, unlike an end that names a different section
    // from the open one, which raises a box.
    profiler_.end(3);
    EXPECT_EQ(profiler_.current_node(), &profiler_.root());
    EXPECT_EQ(profiler_.open_count(), 0);
    EXPECT_EQ(profiler_.current_section(), 0);
    EXPECT_TRUE(boxes_.texts.empty());
}

TEST_F(ProfilerTest, AReportFileThatCannotBeOpenedGivesNoReport)
{
    start();
    readings({1000, 2000});
    profiler_.begin(3);
    profiler_.end(3);
    platform::set_drive_root(dir_.file("no/such/folder").c_str());
    profiler_.report();
    platform::set_drive_root(nullptr);
    // The debug listing is dropped too, although the sink itself would have worked.
    EXPECT_EQ(debug_, "");
    EXPECT_TRUE(boxes_.texts.empty());
}

TEST_F(ProfilerTest, MemoryIsChargedToTheSectionOpenAtAllocation)
{
    start();
    std::int32_t untracked = untracked_bytes();
    profiler_.begin(3);
    std::int32_t three = profiler_.memory(3); // the node block made by the first opening
    void* block = allocate(100);
    EXPECT_EQ(profiler_.memory(3), three + 100);
    profiler_.end(3);
    std::int32_t program = profiler_.memory(0); // the section names, among others
    void* between = allocate(40);               // nothing open: section 0, as after init
    EXPECT_EQ(profiler_.memory(0), program + 40);
    // Released while nothing is open, the block still comes off section 3, where it was charged.
    release(block);
    EXPECT_EQ(profiler_.memory(3), three);
    // The new size replaces the old charge: program + 90, not program + 130.
    void* grown = reallocate(between, 90);
    EXPECT_EQ(profiler_.memory(0), program + 90);
    release(grown);
    EXPECT_EQ(profiler_.memory(0), program);
    EXPECT_EQ(untracked_bytes(), untracked);
}

TEST_F(ProfilerTest, CountersKeepTheirPeaks)
{
    start();
    profiler_.add_to_counter(4, 5);
    profiler_.add_to_counter(4, 3);
    profiler_.subtract_from_counter(4, 6);
    profiler_.add_to_counter(4, 1);
    profiler_.add_to_counter(9, 1); // no such counter
    profiler_.subtract_from_counter(-1, 1);
    // The value runs 5, 8, 2, 3, so the peak stays at 8. The calls with 9 and -1 are ignored.
    EXPECT_EQ(profiler_.counter_value(4), 3);
    EXPECT_EQ(profiler_.counter_peak(4), 8);
    EXPECT_EQ(profiler_.reserved_query(), 0);
}

TEST_F(ProfilerTest, ResetClearsMeasurementsAndKeepsOpenSectionsOpen)
{
    start();
    readings({1000, 2000, 3000, 5000, 6000});
    profiler_.begin(3);
    profiler_.end(3);
    profiler_.begin(2);
    profiler_.reset();
    ProfileNode* three = profiler_.child(profiler_.root(), 3);
    ProfileNode* two = profiler_.child(profiler_.root(), 2);
    EXPECT_EQ(three->calls, 0u);
    EXPECT_EQ(three->total, 0u);
    // Reset takes the reading 5000 as the new start of the open section 2, so its later close at
    // 6000 counts 1000 ticks and the 2000 before the reset are gone.
    EXPECT_EQ(two->start, 5000u);
    EXPECT_TRUE(profiler_.root().is_open());
    profiler_.end(2);
    EXPECT_EQ(two->total, 1000u);
}

TEST_F(ProfilerTest, ScopesTimeASectionOnTheActiveProfiler)
{
    {
        ProfileScope inactive(3); // no profiler active yet
    }
    start();
    readings({100, 400});
    {
        ProfileScope scope(3);
        EXPECT_EQ(profiler_.current_section(), 3);
    }
    // Checked after the inner block, because the scope's destructor takes the closing reading: 400
    // - 100 = 300.
    EXPECT_EQ(profiler_.child(profiler_.root(), 3)->total, 300u);
}

// At namespace scope because the slot's lambda captures nothing and can only reach static storage.
bool g_profiler_seen_by_next_slot = false;

TEST(ProcessProfiler, IsMadeFirstAndDestroyedOnce)
{
    install_profiler_slot();
    set_process_slot(
        ProcessSlot::export_meshes, [] { g_profiler_seen_by_next_slot = the_profiler() != nullptr; },
        nullptr);
    // Taken before the objects are started, so that returning to this figure after the stop shows
    // the profiler's memory was given back.
    std::int32_t untracked = untracked_bytes();
    start_process_objects();
    SectionProfiler* profiler = the_profiler();
    ASSERT_NE(profiler, nullptr);
    EXPECT_TRUE(g_profiler_seen_by_next_slot);
    EXPECT_GT(untracked_bytes(), untracked); // made while busy: untracked
    EXPECT_FALSE(profiler_busy());
    create_profiler();
    EXPECT_EQ(the_profiler(), profiler);
    EXPECT_EQ(active_profiler(), nullptr); // present but inactive until init

    stop_process_objects();
    EXPECT_EQ(the_profiler(), nullptr);
    EXPECT_EQ(untracked_bytes(), untracked);
    destroy_profiler(); // nothing left to do
}

TEST(ProcessProfiler, DestructionClearsTheActiveReference)
{
    quorv_test::TempDir dir(true);
    write_file(dir.file("vornak.ini"), "[PROFILING]\nFrequency=1000\nQuery=0\n");
    create_profiler();
    the_profiler()->init(4);
    EXPECT_EQ(active_profiler(), the_profiler());
    EXPECT_FALSE(SectionProfiler::using_performance_counter());
    // Initialisation made this profiler the active one, so destroying it has to clear that
    // reference as well or it would dangle.
    destroy_profiler();
    EXPECT_EQ(active_profiler(), nullptr);
    EXPECT_FALSE(profiler_busy());
}

} // namespace
