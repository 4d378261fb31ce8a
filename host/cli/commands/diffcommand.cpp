// `quorv diff A B`: the differences on standard output, unreadable files as error lines.
#include "host/cli/commands/toolcommands.h"
#include "host/cli/messages.h"
#include "host/tools/diff.h"
#include "host/tools/reportformat.h"

#include <cstdio>

int run_diff_command(const Settings& settings)
{
    DiffOptions options;
    options.tolerance = settings.tolerance;
    options.names_from = settings.names_from;
    options.json = settings.json;
    ToolResult result = run_diff(settings.files.at(0), settings.files.at(1), options);
    make_printable(result, settings.json);
    std::fputs(result.report.c_str(), stdout);
    for (const std::string& line : result.errors)
        print_error(line);
    return result.status;
}
