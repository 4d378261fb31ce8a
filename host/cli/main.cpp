// quorv: the host program. It reads the command line and hands the work to its commands;
// every failure arrives here as one line and an exit status (host/exitcodes.h).
#include "host/cli/batchexport.h"
#include "host/cli/cli.h"
#include "host/cli/democommand.h"
#include "host/cli/exitcodes.h"
#include "host/cli/exportcommand.h"
#include "host/cli/infocommand.h"
#include "host/cli/messages.h"
#include "host/cli/toolcommands.h"
#include "host/cli/versioncommand.h"
#include "host/import/supervise.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <malloc.h>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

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
    }
    return exit_usage;
}

// A run builds its scene, writes its files and ends, and on this kind of work the kernel's
// page faults cost as much as the work itself: a large mesh export touched 9,000 fresh pages.
// So freed memory is kept for the next allocation (every block below 64 MiB comes from the
// heap, reused, and the heap is not trimmed), and the heap is taken in 128 MiB pieces, the first
// of which the kernel may back with 2 MiB pages (a hint: where transparent huge pages are off,
// nothing changes). A piece is address space only; pages are made as they are first touched.
void set_up_the_heap()
{
    constexpr int keep = 64 << 20;
    constexpr size_t piece = size_t(128) << 20;
    constexpr uintptr_t large_page = uintptr_t(2) << 20;
    mallopt(M_MMAP_THRESHOLD, keep);
    mallopt(M_TRIM_THRESHOLD, int(2 * piece));
#if !defined(__SANITIZE_ADDRESS__)
    mallopt(M_TOP_PAD, int(piece));
    // A block larger than the heap's free end makes the heap grow by it and the piece.
    void* probe = std::malloc(size_t(1) << 20);
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t start = (reinterpret_cast<uintptr_t>(probe) + large_page - 1) & ~(large_page - 1);
    if (probe && end > start + large_page)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    std::free(probe);
#endif
}

} // namespace

int main(int argc, char** argv)
{
    set_up_the_heap();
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
