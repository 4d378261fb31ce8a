/*
 * Times nested sections of a program in a tree, where each node with children has one child slot
 * per section number, so the same section is timed separately under each parent. `begin` steps
 * down to a child and stores a counter reading; `end` adds the elapsed ticks and steps back up. A
 * section opened under a node that is not expanded, or inside such a section, is only counted in a
 * depth, so both calls must stay paired. `init` must run first, because it sets the current node
 * without which timing, reset and report return at once. Memory totals are charged through the
 * current section, which follows the same stack.
 */
#include "vornak/profile.h"

#include "basic/processobjects.h"
#include "basic/runtimereporter.h"
#include "platform/counters.h"
#include "platform/cursor.h"
#include "platform/debugoutput.h"
#include "platform/paths.h"
#include "platform/priority.h"
#include "platform/semaphore.h"

#include <cstdlib>
#include <new>

namespace
{

constexpr const char* settings_file = ".\\vornak.ini";
constexpr const char* settings_section = "PROFILING";
constexpr const char* report_file = "c:\\profile.txt";
constexpr int report_room = 1024;

// The heading and the line format share their column widths, so a change to one needs the same
// change in the other.
constexpr const char* heading_format = "%-45s  %-12s  %-12s  %-12s  %-15s        %-35s\n";
constexpr const char* line_format =
    "%-45s  %12u  %12.6f %12.6f  %15.11f  %6.2f%% of %-35s  %6.2f%% of PROGRAM\n";

// Owned by `create_profiler` and `destroy_profiler`. Creating it does not make it the active
// profiler; `init` does that.
SectionProfiler* g_profiler = nullptr;

// The counter source and the calibration, process-wide: a calibration is made once per
// process and reused by every later `init`.
bool g_performance_source = false;
bool g_calibrated = false;
// Used only when above zero, so a measurement that gave no ticks is not reused.
double g_calibrated_frequency = 0;

// Handed to the reporter with each mismatch; once it is true, further mismatches are dropped
// without a report.
bool g_mismatch_flag = false;

// Turns a null character pointer into "", because the results go to `strtod`, `fputs` and %s,
// which all need a real string.
const char* text_of(const String& value)
{
    const char* p = value.chars();
    return p ? p : "";
}

// Measures the time-stamp counter against a 5-second wait, the thread and the process raised
// to their highest levels meanwhile (where the system lets them).
double calibrate_time_stamp_counter()
{
    platform::CursorHandle previous_cursor = platform::set_cursor(platform::cursor_wait);
    platform::SemaphoreHandle semaphore = platform::create_semaphore(1, 1);
    // The first wait takes the only count, so the second one runs out its time.
    platform::wait_for_semaphore(semaphore, 1000);
    // The old levels are read before they are raised, so both can be put back after the
    // measurement.
    int thread_priority = platform::get_thread_priority();
    unsigned priority_class = platform::get_priority_class();
    platform::set_thread_priority(platform::thread_priority_time_critical);
    platform::set_priority_class(platform::realtime_priority_class);
    std::uint64_t first = platform::read_time_stamp_counter();
    platform::wait_for_semaphore(semaphore, 5000);
    std::uint64_t second = platform::read_time_stamp_counter();
    platform::set_thread_priority(thread_priority);
    platform::set_priority_class(priority_class);
    platform::close_semaphore(semaphore);
    // The wait is 5,000,000 microseconds, so this gives ticks per second: 10,000,000,000 ticks
    // counted become 2,000,000,000.
    double frequency = static_cast<double>(second - first) / 5000000.0 * 1000000.0;
    g_calibrated = true;
    g_calibrated_frequency = frequency;
    platform::set_cursor(previous_cursor);
    return frequency;
}

// The product is formed in double, so a large tick count times 100 cannot wrap. A part of 25 in a
// whole of 200 gives 12.5; an empty whole gives 0.
double percent(std::uint64_t part, std::uint64_t whole)
{
    return whole == 0 ? 0.0 : static_cast<double>(part) * 100.0 / static_cast<double>(whole);
}

void write_both(std::FILE* file, const char* text)
{
    std::fputs(text, file);
    platform::output_debug_string(text);
}

} // namespace

// ---- nodes ----

void ProfileNode::set_expanded(bool flag)
{
    if (flag)
        flags |= expanded_flag;
    else
        flags &= static_cast<std::uint8_t>(~expanded_flag);
}

// ---- the profiler ----

SectionProfiler::~SectionProfiler()
{
    // The child blocks are held by raw pointers, so the tree has to be freed by hand while
    // `section_count_` still has the value it was built with.
    free_children(root_);
    if (active_profiler() == this)
        set_active_profiler(nullptr);
}

// Readings can be subtracted only when both come from the same source, and `frequency_` must
// belong to that source too.
std::uint64_t SectionProfiler::read_counter()
{
    if (g_performance_source)
    {
        std::int64_t count = 0;
        platform::query_performance_counter(&count);
        return static_cast<std::uint64_t>(count);
    }
    return platform::read_time_stamp_counter();
}

bool SectionProfiler::using_performance_counter()
{
    return g_performance_source;
}

// Tries the calibration of this process, then the settings file, then the performance counter, and
// last a new calibration. Besides returning ticks per second it selects the counter source, since
// the two are only valid as a pair.
double SectionProfiler::determine_frequency()
{
    if (g_calibrated && g_calibrated_frequency > 0)
    {
        g_performance_source = false;
        return g_calibrated_frequency;
    }

    const String section = String::constant(settings_section);
    const String file = String::constant(settings_file);
    String setting;
    setting.read_profile(section, String::constant("Frequency"), String::constant("0"), file);
    double frequency = std::strtod(text_of(setting), nullptr);
    // A missing or non-numeric setting parses as 0 and so counts as no stored frequency.
    if (frequency > 0)
    {
        String query;
        query.read_profile(section, String::constant("Query"), String::constant("-1"), file);
        int choice = query.to_int(0);
        // Without a Query entry it is unknown which counter the stored frequency belongs to, so
        // the frequency is determined again.
        if (choice >= 0)
        {
            g_performance_source = choice != 0;
            return frequency;
        }
    }

    std::int64_t performance_frequency = 0;
    if (platform::query_performance_frequency(&performance_frequency) && performance_frequency > 0)
    {
        frequency = static_cast<double>(performance_frequency);
        g_performance_source = true;
    }
    else
    {
        frequency = calibrate_time_stamp_counter();
        g_performance_source = false;
    }

    // Both keys are written, because the stored frequency is accepted only together with its Query
    // value.
    setting.assign(frequency);
    setting.write_profile(section, String::constant("Frequency"), file);
    String choice(g_performance_source ? "1" : "0");
    choice.write_profile(section, String::constant("Query"), file);
    return frequency;
}

void SectionProfiler::init(int count)
{
    // The earlier busy state is kept and restored at the end, so a caller that had already set it
    // finds it unchanged.
    bool was_busy = profiler_busy();
    set_profiler_busy(true);
    if (count < 0)
        count = 0;
    // Blocks made from here on record no section: they belong to the untracked total.
    current_section_ = -1;
    // Must come before `section_count_` is cleared: the freeing loop uses the old count to walk
    // each child block.
    free_children(root_);
    root_ = ProfileNode();
    // Stays null while the frequency is determined, so a `begin` or `end` in that time does
    // nothing.
    current_node_ = nullptr;
    section_count_ = 0;
    untracked_depth_ = 0;
    open_stack_.clear();

    frequency_ = determine_frequency();
    section_count_ = count;
    names_.create(count, false);
    current_node_ = &root_;
    // Without this, `begin` would treat every top-level section as untracked. Deeper levels are
    // recorded only after their own parent node is expanded.
    root_.set_expanded(true);
    memory_.create(count, false);
    for (int i = 0; i < count; ++i)
        memory_.data()[i] = 0;
    for (Counter& counter : counters_)
        counter = {0, 0};
    current_section_ = 0;
    set_active_profiler(this);
    set_profiler_busy(was_busy);
}

void SectionProfiler::set_name(int section, const String& name)
{
    if (section >= 0 && section < names_.count())
        names_.at(section) = name;
}

const String& SectionProfiler::name(int section) const
{
    if (section >= 0 && section < names_.count())
        return names_.at(section);
    return String::empty_constant();
}

// Makes the child block on first use, with one node per section whether opened or not. With 40
// sections, three nodes that have children take 3 x 40 = 120 nodes. False means the allocation
// failed and the node still has no children.
bool SectionProfiler::make_children(ProfileNode& node)
{
    if (node.children)
        return true;
    void* block = allocate(static_cast<std::size_t>(section_count_) * sizeof(ProfileNode));
    if (!block)
        return false;
    ProfileNode* children = static_cast<ProfileNode*>(block);
    // The block is raw memory, so each node is constructed in place before anything reads its
    // flags or pointers.
    for (int i = 0; i < section_count_; ++i)
        new (children + i) ProfileNode();
    node.children = children;
    return true;
}

// Frees the deepest blocks first. No destructors run, so a `ProfileNode` must not gain members
// that need one.
void SectionProfiler::free_children(ProfileNode& node)
{
    if (!node.children)
        return;
    for (int i = 0; i < section_count_; ++i)
        free_children(node.children[i]);
    release(node.children);
    node.children = nullptr;
}

ProfileNode* SectionProfiler::child(const ProfileNode& parent, int section) const
{
    if (!parent.children || section < 0 || section >= section_count_)
        return nullptr;
    return parent.children + section;
}

// Recovers the section number from the node's position in its parent's block: a node at `children
// + 3` is section 3. The root, and a slot never opened, have no parent and give -1.
int SectionProfiler::section_of(const ProfileNode& node) const
{
    if (!node.parent || !node.parent->children)
        return -1;
    std::ptrdiff_t index = &node - node.parent->children;
    return index >= 0 && index < section_count_ ? static_cast<int>(index) : -1;
}

void SectionProfiler::begin(int section)
{
    if (!current_node_)
        return;
    // Pushed even when the section turns out untracked or out of range, because every `end` pops
    // one entry.
    open_stack_.add(section);
    current_section_ = section;
    bool in_range = section >= 0 && section < section_count_;
    // Once one section is untracked, everything opened inside it is too, and `current_node_` stays
    // put. `make_children` is tested last, so no block is allocated for a section that will not be
    // timed.
    if (!current_node_->expanded() || untracked_depth_ > 0 || !in_range || !make_children(*current_node_))
    {
        ++untracked_depth_;
        return;
    }
    ProfileNode& node = current_node_->children[section];
    node.parent = current_node_;
    current_node_->flags |= ProfileNode::child_opened_flag;
    current_node_ = &node;
    // Read after the allocation and linking, so their cost is not charged to this section.
    node.start = read_counter();
    node.flags |= ProfileNode::open_flag;
}

// `expected` is the number passed to `end`; the other name in the message is that of the node
// really open.
void SectionProfiler::report_mismatch(int expected)
{
    if (g_mismatch_flag)
        return;
    int current = section_of(*current_node_);
    String message("Profile Stack Mismatch! Expected : ");
    message.append(expected >= 0 && expected < section_count_ ? names_.at(expected)
                                                              : String::constant("Unknown type"));
    message.append(" ---- Current Open : ");
    message.append(current >= 0 ? names_.at(current) : String::constant("Unknown type"));
    if (run_time_reporter().report(message, mismatch_line, String::constant("vornak/profile"),
                                   g_mismatch_flag, RunTimeReporter::error) == 1)
        platform::debug_break();
}

void SectionProfiler::end(int section)
{
    if (!current_node_ || open_stack_.count() == 0)
        return;
    std::int32_t popped = 0;
    open_stack_.take_last(popped);
    // Memory is charged to the enclosing section again, or to section 0 when none is open.
    current_section_ = open_stack_.count() > 0 ? open_stack_.data()[open_stack_.count() - 1] : 0;
    // Untracked sections are always the innermost, so they close first. With A tracked and B and C
    // untracked inside it, two `end` calls bring the depth from 2 to 0 and the third closes A.
    if (untracked_depth_ > 0)
    {
        --untracked_depth_;
        return;
    }
    ProfileNode& node = *current_node_;
    if (!node.parent)
        return;
    bool matches = section >= 0 && section < section_count_ && node.parent->children + section == &node;
    // A wrong number is only reported; the node that is open gets closed whatever number was
    // passed.
    if (!matches)
        report_mismatch(section);
    std::uint64_t elapsed = read_counter() - node.start;
    ++node.calls;
    node.total += elapsed;
    if (static_cast<std::int64_t>(elapsed) > node.max)
        node.max = static_cast<std::int64_t>(elapsed);
    // Zero marks the node as closed; `reset_node` tells running nodes from closed ones by it.
    node.start = 0;
    node.flags &= static_cast<std::uint8_t>(~ProfileNode::open_flag);
    current_node_ = node.parent;
}

void SectionProfiler::report_node(std::FILE* file, const ProfileNode& node, int section, int depth,
                                  double program_total)
{
    // This return also protects the use of `node.parent` below, which is null in a slot that was
    // never opened.
    if (node.calls == 0)
        return;
    String label;
    for (int i = 0; i < depth; ++i)
        label.append("  ");
    label.append(name(section));
    int parent_section = section_of(*node.parent);
    // The root has no section number, so top-level lines show the name of section 0 as their
    // parent.
    const String& parent_name = name(parent_section < 0 ? 0 : parent_section);
    double ticks = static_cast<double>(node.total);
    String line;
    // Ticks become seconds here. At 1,000,000 ticks per second, 3,000,000 ticks over 4 calls print
    // as 3 seconds in total and 0.75 per call.
    line.append_format(line_format, report_room, text_of(label), node.calls,
                       static_cast<double>(node.max) / frequency_, ticks / frequency_,
                       ticks / frequency_ / node.calls, percent(node.total, node.parent->total),
                       text_of(parent_name), program_total == 0 ? 0.0 : ticks * 100.0 / program_total);
    write_both(file, text_of(line));
    if (node.children)
        for (int i = 0; i < section_count_; ++i)
            report_node(file, node.children[i], i, depth + 1, program_total);
}

void SectionProfiler::report()
{
    if (!current_node_)
        return;
    std::FILE* file = std::fopen(platform::native_path(report_file).c_str(), "w");
    if (!file)
        return;

    // One reading serves all open sections, so nested ones are brought up to the same moment.
    std::uint64_t reading = read_counter();
    for (ProfileNode* node = current_node_; node && node != &root_; node = node->parent)
    {
        std::uint64_t so_far = reading - node->start;
        node->total += so_far;
        if (static_cast<std::int64_t>(so_far) > node->max)
            node->max = static_cast<std::int64_t>(so_far);
    }

    std::fputs("\n\nProfile Data:\n", file);
    String heading;
    heading.append_format(heading_format, report_room, "  Event Name", "Num Calls", "Max Time", "Total Time",
                          "Time Per Call", "% of Section");
    write_both(file, text_of(heading));

    if (root_.children)
    {
        std::uint64_t sum = 0;
        for (int i = 0; i < section_count_; ++i)
            sum += root_.children[i].total;
        // The root is never timed itself; its total is the sum of the top-level sections, so the
        // PROGRAM percentage is a share of the tracked time.
        root_.total = sum;
        for (int i = 0; i < section_count_; ++i)
            report_node(file, root_.children[i], i, 1, static_cast<double>(sum));
    }

    write_both(file, "=== end of profile list ===\n\n");
    std::fclose(file);

    // The time spent writing the report is not measured.
    if (current_node_ != &root_)
    {
        // The time up to the first reading is already in the totals, so the open nodes restart
        // here; otherwise the next `end` would add it twice.
        std::uint64_t fresh = read_counter();
        for (ProfileNode* node = current_node_; node; node = node->parent)
            node->start = fresh;
    }
}

// A running node restarts from `reading`, so its next `end` measures only time after the reset.
// The child blocks and the expanded flags are kept.
void SectionProfiler::reset_node(ProfileNode& node, std::uint64_t reading)
{
    if (node.start != 0)
    {
        node.start = reading;
        node.calls = 1;
    }
    else
    {
        node.start = 0;
        node.calls = 0;
    }
    node.total = 0;
    node.max = 0;
    node.flags &= static_cast<std::uint8_t>(~ProfileNode::open_flag);
    if (node.children)
    {
        for (int i = 0; i < section_count_; ++i)
            reset_node(node.children[i], reading);
        node.flags &= static_cast<std::uint8_t>(~ProfileNode::child_opened_flag);
    }
}

void SectionProfiler::reset()
{
    if (!current_node_)
        return;
    reset_node(root_, read_counter());
    root_.flags |= ProfileNode::open_flag;
}

// Charges the section opened last. While the current section is -1, as during `init`, nothing is
// recorded.
void SectionProfiler::memory_alloc(int bytes)
{
    if (current_section_ >= 0 && current_section_ < memory_.count())
        memory_.data()[current_section_] += bytes;
}

// Takes the bytes off the section given by the caller, not the one open now: 64 bytes charged to
// section 2 can be freed while section 5 is open and still bring section 2 back down.
void SectionProfiler::memory_free(int bytes, int section)
{
    if (current_section_ >= 0 && section >= 0 && section < memory_.count())
        memory_.data()[section] -= bytes;
}

std::int32_t SectionProfiler::memory(int section) const
{
    return section >= 0 && section < memory_.count() ? memory_.data()[section] : 0;
}

// The peak moves only upward: adding 5, subtracting 3 and adding 2 leaves a value of 4 and a peak
// of 5.
void SectionProfiler::add_to_counter(int counter, int amount)
{
    if (counter < 0 || counter >= counter_count)
        return;
    Counter& c = counters_[counter];
    c.value += amount;
    if (c.value > c.peak)
        c.peak = c.value;
}

void SectionProfiler::subtract_from_counter(int counter, int amount)
{
    if (counter >= 0 && counter < counter_count)
        counters_[counter].value -= amount;
}

std::int32_t SectionProfiler::counter_value(int counter) const
{
    return counter >= 0 && counter < counter_count ? counters_[counter].value : 0;
}

std::int32_t SectionProfiler::counter_peak(int counter) const
{
    return counter >= 0 && counter < counter_count ? counters_[counter].peak : 0;
}

// ---- the process-wide profiler ----

SectionProfiler* the_profiler()
{
    return g_profiler;
}

// Calling it again while a profiler exists does nothing. The new profiler records no sections
// until its `init` runs.
void create_profiler()
{
    if (g_profiler)
        return;
    set_profiler_busy(true);
    g_profiler = new SectionProfiler;
    set_profiler_busy(false);
}

void destroy_profiler()
{
    if (!g_profiler)
        return;
    set_profiler_busy(true);
    SectionProfiler* profiler = g_profiler;
    // Cleared before the delete, so `the_profiler` gives null rather than an object being
    // destroyed.
    g_profiler = nullptr;
    // The destructor also clears the active reference when it was this profiler.
    delete profiler;
    set_profiler_busy(false);
}

// Only registers the two functions for the slot; no profiler is created here.
void install_profiler_slot()
{
    set_process_slot(ProcessSlot::profiler, create_profiler, destroy_profiler);
}
