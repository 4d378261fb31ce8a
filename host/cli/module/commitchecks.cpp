#include "host/cli/exitcodes.h"
#include "host/cli/messages.h"
#include "host/cli/module/outputcommit.h"
#include "host/tools/writtenstructure.h"

#include <fstream>
#include <iterator>

namespace
{

bool ends_with(const std::string& text, const char* tail)
{
    const std::string end(tail);
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The export never reports success for a file its own reader would reject: every mesh and
// animation file of the run is read back as the engine reads it before any is renamed.
void check_written_structure(const std::vector<StagedOutput>& staged)
{
    for (const StagedOutput& file : staged)
    {
        const bool mesh = ends_with(file.output, ".vn3");
        if (!mesh && !ends_with(file.output, ".vna"))
            continue;
        std::ifstream in(file.readable, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::vector<std::string> problems =
            written_structure_problems(file.output, mesh ? FileKind::mesh : FileKind::animation, bytes.data(),
                                       std::uint32_t(bytes.size()));
        if (problems.empty())
            continue;
        for (const std::string& problem : problems)
            print_error(problem);
        throw CommandError(exit_export, file.output +
                                            ": the written file fails its own structure check; nothing "
                                            "was written");
    }
}

} // namespace

// Each check here runs on every export run's staged files before the first rename (see
// OutputCommit::commit); a check that throws CommandError leaves the old outputs as they were.
std::vector<CommitCheck> default_commit_checks()
{
    return {check_written_structure};
}
