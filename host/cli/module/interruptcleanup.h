#pragma once
// Ctrl-C, SIGTERM or a closed terminal during an export: the temporary file of a save under
// way is removed before the process ends by the signal, as it would have without us. The old
// output is never touched by a save until its final rename, and the save holds these signals
// back across that rename, so nothing is left but the old output or the complete new one.
// A temporary file without a name (O_TMPFILE) needs nothing: it goes with the process.
#include <csignal>

class InterruptCleanup
{
public:
    InterruptCleanup();  // installs the handlers
    ~InterruptCleanup(); // puts back what was there
    InterruptCleanup(const InterruptCleanup&) = delete;
    InterruptCleanup& operator=(const InterruptCleanup&) = delete;

private:
    struct sigaction previous_[3];
};
