/*
 * Turns two environment variables into actions tied to stages of writing an output file, and
 * registers one callback that carries them out. The parsed actions sit in file-wide state because
 * the callback receives nothing else to find them by. At a matching stage the callback first holds
 * the process on a FIFO, then reports the configured error number.
 */
#include "host/cli/module/savetesthooks.h"

#include "platform/outputfile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{

using platform::OutputStage;

struct StageAction
{
    bool set = false;
    OutputStage stage = OutputStage::create;
    std::string argument;
    // Matching calls below this number pass; with 2, the first succeeds and the second and later
    // ones fail.
    int nth = 1; // the stage's occurrence it acts at, and from
    int seen = 0;
};

StageAction g_fail, g_pause;

const char* stage_name(OutputStage stage)
{
    // Indexed by the enumerator's value, so the order here must follow OutputStage from create to
    // rename; parse() also relies on it to turn a name back into a stage.
    static const char* const names[] = {"create", "reserve", "write", "sync", "link", "rename"};
    return names[static_cast<int>(stage)];
}

StageAction parse(const char* variable)
{
    StageAction action;
    const char* value = std::getenv(variable);
    const char* colon = value ? std::strchr(value, ':') : nullptr;
    // An unset variable or one without a colon yields an action that is not set, which at_stage
    // ignores; so does an unknown stage name.
    if (!colon)
        return action;
    const std::string stage(value, colon);
    for (int n = 0; n <= static_cast<int>(OutputStage::rename); ++n)
        if (stage == stage_name(static_cast<OutputStage>(n)))
        {
            action.set = true;
            action.stage = static_cast<OutputStage>(n);
            action.argument = colon + 1;
            // STAGE:ERRNO:NTH fails the NTH file's stage (a run writes several).
            const size_t second = action.argument.find(':');
            if (second != std::string::npos)
            {
                // atoi gives 0 for text that is not a number, and max raises that to 1, the first
                // occurrence.
                action.nth = std::max(1, std::atoi(action.argument.c_str() + second + 1));
                action.argument.resize(second);
            }
        }
    return action;
}

void pause_at(const std::string& fifo, OutputStage stage)
{
    // Opening a FIFO for writing blocks until a reader has it open, so this is where the process
    // meets the test.
    int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    const std::string line = std::string(stage_name(stage)) + "\n";
    (void)!write(fd, line.data(), line.size());
    close(fd);
    fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char byte;
    // read returns 0 once the last writer has closed its end, which is the signal to go on; bytes
    // sent before that are dropped.
    while (read(fd, &byte, 1) > 0)
    {
    }
    close(fd);
}

int at_stage(OutputStage stage, const char*, void*)
{
    if (g_pause.set && g_pause.stage == stage)
        pause_at(g_pause.argument, stage);
    // The counter comes last in the condition, so only calls for the configured stage are counted.
    if (g_fail.set && g_fail.stage == stage && ++g_fail.seen >= g_fail.nth)
        return std::atoi(g_fail.argument.c_str());
    return 0;
}

} // namespace

void install_save_test_hooks_from_environment()
{
    g_fail = parse("QUORV_TEST_SAVE_FAIL");
    g_pause = parse("QUORV_TEST_SAVE_PAUSE");
    const char* named = std::getenv("QUORV_TEST_SAVE_NAMED");
    // The hook is also installed when only this setting is present; at_stage then returns 0
    // throughout.
    const bool unnamed_allowed = !(named && std::strcmp(named, "1") == 0);
    if (g_fail.set || g_pause.set || !unnamed_allowed)
        platform::set_output_test_hook(at_stage, nullptr, unnamed_allowed);
}
