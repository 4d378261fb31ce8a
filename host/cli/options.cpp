/*
 * Maps option spellings to one name and uses that name as the key for spotting repeats, so that
 * "-o a" followed by "--out b" counts as the same option given twice.
 */
#include "host/cli/options.h"

#include "host/cli/exitcodes.h"

#include <utility>

std::string canonical_option(const std::string& name)
{
    static const std::pair<const char*, const char*> aliases[] = {
        {"-h", "--help"},   {"-V", "--version"},   {"-q", "--quiet"},      {"-v", "--verbose"},
        {"-o", "--output"}, {"--out", "--output"}, {"-d", "--output-dir"}, {"-j", "--jobs"},
    };
    for (const auto& [alias, long_name] : aliases)
        if (name == alias)
            return long_name;
    return name;
}

void SingleValued::note(const std::string& name, const std::string& value)
{
    // emplace leaves an existing entry alone, so on a repeat `earlier` still holds the first value
    // for the message.
    const auto [earlier, first_time] = seen_.emplace(canonical_option(name), value);
    if (!first_time)
        throw CommandError(exit_usage, name + ": given twice (" + earlier->second + ", then " + value +
                                           "); give it once");
}
