#pragma once
// What the supervised reader's child sends back (supervise.h) and how the host reads it.
//
// The result is framed: one byte saying how the read ended, its byte count (8 bytes, this
// machine's order: both ends are the same program), then the bytes. The host so knows the
// result is whole the moment its last byte arrives, and goes on at once: it does not wait
// for the pipe to close, which happens only after the child's address space is torn down
// (milliseconds for a reader that built a large heap). What the child printed comes first
// (it flushes its streams before sending), so it is in its own pipe by then.
#include <string>

namespace supervised
{

// How the child's read ended.
enum Outcome : char
{
    outcome_bytes = 'R',     // the result follows
    outcome_refused = 'E',   // a SceneError's text follows
    outcome_no_memory = 'M', // an allocation failed
    outcome_failed = 'F'     // another exception's text follows
};

// The child's side: flushes its streams, then writes the framed result. False when the
// pipe would not take it.
bool send_result(int fd, Outcome outcome, const std::string& bytes);

// What came back from the child.
struct Collected
{
    bool complete = false;     // the whole framed result arrived
    Outcome outcome = outcome_failed;
    std::string bytes;         // the result's bytes (when complete)
    std::string diagnostics;   // what the child printed, at most diagnostics_room bytes
    bool timed_out = false;
};

inline constexpr size_t diagnostics_room = 64 * 1024;

// Reads both pipes until the result is whole (and then what the child printed that is
// already there), until both close, or until `timeout_seconds` (0: no limit) have passed.
Collected collect(int result_fd, int diagnostics_fd, unsigned timeout_seconds);

} // namespace supervised
