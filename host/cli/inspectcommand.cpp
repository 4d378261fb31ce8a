// `quorv inspect FILE`: the report on standard output, each problem the reader found as an
// error line naming its offset and chunk.
#include "host/cli/exitcodes.h"
#include "host/cli/messages.h"
#include "host/cli/toolcommands.h"
#include "host/tools/inspect.h"
#include "host/tools/toolresult.h"
#include "host/tools/writtenfile.h"

#include <cstdio>

// Prints the report first and the reader's problems after it, then turns the file's state into the
// exit status.
int run_inspect_command(const Settings& settings)
{
    const std::string& path = settings.files.at(0);
    WrittenFile file;
    try
    {
        file = load_written_file(path);
    }
    catch (const UnreadableFile& e)
    {
        // Passed on as a CommandError so that main prints the message and exits with the scene
        // status, not the general one for other exceptions.
        throw CommandError(exit_scene, e.what());
    }
    const FileProblems& problems = file.problems();
    // As text, an unreadable file gets its problems and no report. With JSON the report is still
    // printed.
    if (file.status == MeshFile::unreadable && !settings.json)
    {
        for (int i = 0; i < problems.kept_count(); ++i)
            print_error(path + ": " + describe_problem(problems.at(i)));
        return tool_unreadable;
    }
    InspectOptions options;
    options.json = settings.json;
    options.bones_only = settings.bones_only;
    std::fputs(inspect_report(file, options).c_str(), stdout);
    for (int i = 0; i < problems.kept_count(); ++i)
        print_error(path + ": " + describe_problem(problems.at(i)));
    // The reader may count more problems than it keeps: 130 found and 100 kept gives "30 further
    // problems".
    if (problems.count() > problems.kept_count())
        print_error(path + ": " + std::to_string(problems.count() - problems.kept_count()) +
                    " further problems not listed");
    // Unreadable outranks problems found; only a JSON run can still be unreadable here.
    return file.status == MeshFile::unreadable ? tool_unreadable
           : problems.count() > 0              ? tool_found
                                               : tool_fine;
}
