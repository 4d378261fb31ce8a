#include "host/cli/module/interruptcleanup.h"

#include "platform/outputfile.h"

namespace
{

constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_and_reraise(int signal_number)
{
    platform::remove_unfinished_output();
    // SA_RESETHAND put the default back and SA_NODEFER lets it through at once: the process
    // ends by the very signal, so its parent sees what happened.
    std::raise(signal_number);
}

} // namespace

InterruptCleanup::InterruptCleanup()
{
    struct sigaction action = {};
    action.sa_handler = remove_and_reraise;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int i = 0; i < 3; ++i)
    {
        sigaction(handled[i], nullptr, &previous_[i]);
        // A signal the user's shell told us to ignore (nohup, a background job) stays ignored.
        if (previous_[i].sa_handler != SIG_IGN)
            sigaction(handled[i], &action, nullptr);
    }
}

InterruptCleanup::~InterruptCleanup()
{
    for (int i = 0; i < 3; ++i)
        sigaction(handled[i], &previous_[i], nullptr);
}
