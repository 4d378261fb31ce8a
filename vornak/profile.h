#pragma once
// The engine's profiler: numbered sections timed in a call tree, with the heap memory
// allocated while each is open and nine general counters with high-water marks. One
// profiler exists per process, made before any other process-wide object (the start-up slot
// `ProcessSlot::profiler`) so that the allocation wrappers can consult it from the first
// allocation on. It measures only after `init`; until then it is present but inactive.
//
// Choices where the behaviour is ours to fix:
// - Before `init` (no call tree yet) `begin`, `end`, `report` and `reset` do nothing; the
//   counters work, the memory operations find no section and do nothing.
// - `end` with no section open does nothing: the root stays the current node and the open
//   stack empty.
// - When the last open section closes, the current section goes back to 0, the value `init`
//   leaves: a block allocated between top-level sections is charged to section 0 and taken
//   back from it, instead of being counted nowhere and then taken from the untracked total.
// - A section number outside 0 to N - 1 is kept on the open stack but never timed, as an
//   untracked section is; memory is charged only to sections inside the range.
// - A second `init` drops the whole call tree of the first.
// - A percentage whose base is 0 (nothing measured yet) prints as 0.00.
#include "basic/alloc.h"
#include "basic/objectarray.h"
#include "basic/profiler.h"
#include "basic/simplearray.h"
#include "basic/str.h"

#include <cstdint>
#include <cstdio>

class ProfileNode
{
public:
    static constexpr std::uint8_t child_opened_flag = 2; // a child has been opened below
    static constexpr std::uint8_t open_flag = 8;
    static constexpr std::uint8_t expanded_flag = 16; // sections opened inside are timed as children

    // Sections opened inside an expanded node are timed as its children; inside any other
    // node they only count as untracked depth.
    void set_expanded(bool flag);
    bool expanded() const { return (flags & expanded_flag) != 0; }
    bool is_open() const { return (flags & open_flag) != 0; }

    std::uint64_t start = 0;         // counter reading at the last opening; 0 when closed
    std::uint64_t total = 0;         // summed ticks of completed openings (and of reported open time)
    std::int64_t max = 0;            // longest single opening
    std::uint32_t calls = 0;         // completed openings
    ProfileNode* children = nullptr; // N nodes, made on the first tracked opening below this one
    ProfileNode* parent = nullptr;
    std::uint8_t flags = 0;
};

class SectionProfiler final : public Profiler, public Allocated
{
public:
    static constexpr int counter_count = 9;
    // The check of `end` reports under this source path and line.
    static constexpr int mismatch_line = 265;

    SectionProfiler() = default;
    ~SectionProfiler() override;
    SectionProfiler(const SectionProfiler&) = delete;
    SectionProfiler& operator=(const SectionProfiler&) = delete;

    // Becomes the active profiler with `count` sections; the frequency comes from the
    // "PROFILING" section of ".\vornak.ini", the performance counter, or a calibration of the
    // time-stamp counter, and is written back after the last two.
    void init(int count) override;
    void set_name(int section, const String& name) override;
    void begin(int section) override;
    void end(int section) override;
    // Writes the report to "c:\profile.txt" and the debugger output.
    void report() override;
    void reset() override;

    void memory_alloc(int bytes) override;
    void memory_free(int bytes, int section) override;
    void add_to_counter(int counter, int amount) override;
    void subtract_from_counter(int counter, int amount) override;
    int reserved_query() override { return 0; }

    int section_count() const { return section_count_; }
    double frequency() const { return frequency_; }
    const String& name(int section) const;
    ProfileNode& root() { return root_; }
    // The innermost timed open section's node, the root, or null before `init`.
    ProfileNode* current_node() const { return current_node_; }
    // The node of `section` opened inside `parent`, or null when it has never been made.
    ProfileNode* child(const ProfileNode& parent, int section) const;
    int untracked_depth() const { return untracked_depth_; }
    int open_count() const { return open_stack_.count(); }
    std::int32_t memory(int section) const;
    std::int32_t counter_value(int counter) const;
    std::int32_t counter_peak(int counter) const;

    // A reading of the counter source that `init` chose (the time-stamp counter until then).
    static std::uint64_t read_counter();
    static bool using_performance_counter();

private:
    struct Counter
    {
        std::int32_t value;
        std::int32_t peak;
    };

    double determine_frequency();
    bool make_children(ProfileNode& node);
    void free_children(ProfileNode& node);
    void reset_node(ProfileNode& node, std::uint64_t reading);
    void report_node(std::FILE* file, const ProfileNode& node, int section, int depth, double program_total);
    int section_of(const ProfileNode& node) const;
    void report_mismatch(int expected);

    std::int32_t section_count_ = 0;
    ObjectArray<String> names_;
    ProfileNode root_;
    ProfileNode* current_node_ = nullptr;
    SimpleArray<std::int32_t> open_stack_;
    std::int32_t untracked_depth_ = 0;
    SimpleArray<std::int32_t> memory_;
    double frequency_ = 0;
    Counter counters_[counter_count] = {};
};

// The process-wide profiler, or null before `create_profiler` and after `destroy_profiler`.
SectionProfiler* the_profiler();

// Makes the profiler when it does not exist yet (the busy flag is raised meanwhile).
void create_profiler();

// Destroys the profiler; the first call does it, later ones find nothing to do.
void destroy_profiler();

// Fills the profiler's start-up slot with the two operations above.
void install_profiler_slot();
