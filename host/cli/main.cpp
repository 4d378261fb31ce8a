// quorv: the host program. It reads the command line and hands the work to its commands;
// every failure arrives here as one line and an exit status (host/cli/exitcodes.h).
#include "host/cli/commands/batchexport.h"
#include "host/cli/commands/democommand.h"
#include "host/cli/commands/exportcommand.h"
#include "host/cli/commands/infocommand.h"
#include "host/cli/commands/toolcommands.h"
#include "host/cli/commands/versioncommand.h"
#include "host/cli/exitcodes.h"
#include "host/cli/heapsetup.h"
#include "host/cli/messages.h"
#include "host/cli/options/settings.h"
#include "host/import/assimp/supervise.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <new>

namespace
{

int run(int argc, char** argv)
{
    const Settings settings = parse_command_line(argc, argv);
    switch (settings.command)
    {
    case Command::help:
        std::fputs(usage_text(settings.help_topic).c_str(), stdout);
        return exit_ok;
    case Command::version:
        return run_version_command(settings);
    case Command::export_scene:
        return settings.output_folder.empty() ? run_export_command(settings) : run_batch_export(settings);
    case Command::info:
        return run_info_command(settings);
    case Command::demo:
        return run_demo_command(settings);
    case Command::inspect:
        return run_inspect_command(settings);
    case Command::check:
        return run_check_command(settings);
    case Command::diff:
        return run_diff_command(settings);
    case Command::preview:
        return run_preview_command(settings);
    case Command::view:
        return run_view_command(settings);
    }
    return exit_usage;
}

} // namespace

int main(int argc, char** argv)
{
    set_up_the_heap();
    // A file-size limit (ulimit -f) makes a write fail with EFBIG, told and exit 5 with nothing
    // left, instead of a SIGXFSZ that ends the process with a temporary file behind.
    std::signal(SIGXFSZ, SIG_IGN);
    try
    {
        return run(argc, argv);
    }
    catch (const CommandError& e)
    {
        print_error(e.what());
        return e.code();
    }
    catch (const ReaderExitStatus& e)
    {
        // The supervised reader's child ended with the system's own status (3): it has said
        // what it had to; the host ends the same way.
        return e.status();
    }
    catch (const std::bad_alloc&)
    {
        print_error("not enough memory");
        return exit_export;
    }
    catch (const std::exception& e)
    {
        print_error(e.what());
        return exit_export;
    }
}
