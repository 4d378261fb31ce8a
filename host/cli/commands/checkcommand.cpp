// `quorv check FILE...`: one line per problem on standard output; files that cannot be read
// at all also as error lines.
#include "host/cli/commands/toolcommands.h"
#include "host/cli/messages.h"
#include "host/tools/check.h"
#include "host/tools/reportformat.h"

#include <cstdio>

int run_check_command(const Settings& settings)
{
    ToolResult result = run_check(settings.files, settings.json);
    make_printable(result, settings.json);
    std::fputs(result.report.c_str(), stdout);
    for (const std::string& line : result.errors)
        print_error(line);
    return result.status;
}
