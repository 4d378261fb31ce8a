/*
 * Refuses an option given twice, whichever of its names was used.
 */
#include "host/cli/options/singlevalued.h"

#include "host/cli/exitcodes.h"

void SingleValued::note(const std::string& option, const std::string& name, const std::string& value)
{
    // emplace keeps the earlier entry, so the message can quote both values.
    const auto [earlier, first_time] = seen_.emplace(option, value);
    if (!first_time)
        throw CommandError(exit_usage, name + ": given twice (" + earlier->second + ", then " + value +
                                           "); give it once");
}
