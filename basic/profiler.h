#pragma once
// The profiler as the foundation sees it: an interface that the engine's profiler
// implements, the process-wide active profiler that the allocation wrappers and the scope
// objects consult, and the busy flag the profiler raises while it builds, initialises or
// destroys itself (its own allocations then count as untracked).
//
// Sections are small integers fixed by the code that opens them; the foundation uses
// section 7 for String hashing and 8 for String comparison.
#include <cstdint>

class String;

class Profiler
{
public:
    virtual ~Profiler() = default;

    // The first eight operations do nothing unless the implementation says otherwise.
    virtual void init(int count) { (void)count; }
    virtual void set_name(int section, const String& name) { (void)section, (void)name; }
    virtual void reserved_1() {}
    virtual void begin(int section) { (void)section; }
    virtual void end(int section) { (void)section; }
    virtual void report() {}
    virtual void reserved_2() {}
    virtual void reset() {}

    // Memory accounting per section, called by the allocation wrappers.
    virtual void memory_alloc(int bytes) = 0;
    virtual void memory_free(int bytes, int section) = 0;

    // The nine general counters (0 to 8) with their high-water marks.
    virtual void add_to_counter(int counter, int amount) = 0;
    virtual void subtract_from_counter(int counter, int amount) = 0;
    virtual int reserved_query() = 0;

    // The innermost open section, timed or not; -1 while none is open.
    int current_section() const { return current_section_; }

protected:
    int current_section_ = -1;
};

// The active profiler (set when a profiler is initialised), or null.
Profiler* active_profiler();
void set_active_profiler(Profiler* profiler);

bool profiler_busy();
void set_profiler_busy(bool busy);

// Opens a section for the lifetime of the scope on the profiler active at its start; with no
// active profiler it does nothing either time.
class ProfileScope
{
public:
    explicit ProfileScope(int section) : profiler_(active_profiler()), section_(section)
    {
        if (profiler_)
            profiler_->begin(section_);
    }
    ~ProfileScope()
    {
        if (profiler_)
            profiler_->end(section_);
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    Profiler* profiler_;
    int section_;
};
