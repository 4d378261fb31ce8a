// `quorv view MESH [ANIM...] -o PAGE.html`: checks the files, then writes the page under a
// fresh temporary name beside the output and renames it over the output when whole.
#include "host/cli/commands/toolcommands.h"
#include "host/cli/exitcodes.h"
#include "host/cli/messages.h"
#include "host/tools/reportformat.h"
#include "host/tools/viewpage.h"

#include <cstdio>

int run_view_command(const Settings& settings)
{
    ViewOptions options;
    options.mesh = settings.files.at(0);
    options.animations.assign(settings.files.begin() + 1, settings.files.end());
    std::string page;
    ToolResult result = make_view_page(options, page);
    make_printable(result, false);
    for (const std::string& line : result.errors)
        print_error(line);
    if (result.status != 0)
        return result.status;
    write_picture(settings.output, std::vector<std::uint8_t>(page.begin(), page.end()));
    std::printf("%s: %zu bytes, %zu %s\n", settings.output.c_str(), page.size(), options.animations.size(),
                options.animations.size() == 1 ? "clip" : "clips");
    return exit_ok;
}
