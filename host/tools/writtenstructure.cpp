/*
 * Picks a reader by kind, lets it parse the bytes in memory and turns the problems it kept into
 * lines prefixed with the name. Both kinds end alike, so an empty result implies status 0.
 */
#include "host/tools/writtenstructure.h"

namespace
{

std::vector<std::string> problem_lines(const std::string& name, const FileProblems& problems)
{
    std::vector<std::string> lines;
    for (int i = 0; i < problems.kept_count(); ++i)
        lines.push_back(name + ": " + describe_problem(problems.at(i)));
    // The count can exceed what was kept: 25 found with 20 kept gives 20 lines plus one reporting
    // 5.
    if (problems.count() > problems.kept_count())
        lines.push_back(name + ": " + std::to_string(problems.count() - problems.kept_count()) +
                        " further problems not listed");
    return lines;
}

} // namespace

std::vector<std::string> written_structure_problems(const std::string& name, FileKind kind, const void* bytes,
                                                    std::uint32_t size)
{
    if (kind == FileKind::mesh)
    {
        MeshFile mesh;
        const int status = mesh.read(bytes, size);
        std::vector<std::string> lines = problem_lines(name, mesh.problems());
        // A nonzero status must yield a line even without a kept problem, since empty means
        // success.
        if (status != 0 && lines.empty())
            lines.push_back(name + ": not a mesh file");
        return lines;
    }
    AnimFile animation;
    const int status = animation.read(bytes, size);
    std::vector<std::string> lines = problem_lines(name, animation.problems());
    if (status != 0 && lines.empty())
        lines.push_back(name + ": not an animation file");
    return lines;
}
