// `quorv inspect FILE`: the report on standard output, each problem the reader found as an
// error line naming its offset and chunk.
#include "host/cli/commands/toolcommands.h"
#include "host/cli/messages.h"
#include "host/tools/inspect.h"
#include "host/tools/reportformat.h"

#include <cstdio>

int run_inspect_command(const Settings& settings)
{
    InspectOptions options;
    options.json = settings.json;
    options.bones_only = settings.bones_only;
    ToolResult result = run_inspect(settings.files.at(0), options);
    make_printable(result, settings.json);
    std::fputs(result.report.c_str(), stdout);
    for (const std::string& line : result.errors)
        print_error(line);
    return result.status;
}
