/*
 * Formats findings into fixed-size records up to a limit, and only counts those past it or those
 * the array had no room for.
 */
#include "vornak/fileproblems.h"

#include <cstdarg>
#include <cstdio>

void FileProblems::add(std::uint32_t offset, std::int32_t chunk, const char* format, ...)
{
    if (kept_.count() >= kept_limit)
    {
        ++dropped_;
        return;
    }
    FileProblem problem;
    problem.offset = offset;
    problem.chunk = chunk;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(problem.text, sizeof problem.text, format, arguments);
    va_end(arguments);
    if (kept_.add(problem) < 0)
        ++dropped_;
}
