/*
 * Checks the value of --max-vertices or --simplify in full before storing it in the import
 * options. Each setter tests the other's field, so whichever comes second is refused, in either
 * order.
 */
#include "host/cli/options/simplifyoptions.h"

#include "host/cli/exitcodes.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{

// A mesh record's vertex indices are 16 bits; a triangle needs three.
constexpr unsigned long kMostVertices = 65536;
constexpr unsigned long kFewestVertices = 3;

// `other_given`: the other of the two options was given before this one.
void refuse_both(const ImportOptions& options, bool other_given, const std::string& given)
{
    if (other_given)
        throw CommandError(exit_usage, given + ": " + options.simplify.option_text() +
                                           " was given too; give one (--max-vertices N aims at a count, "
                                           "--simplify RATIO at a share of each mesh's vertices)");
}

} // namespace

// Only the other option is looked for here; a second --max-vertices would simply replace the first
// count.
void set_max_vertices(const std::string& value, ImportOptions& options)
{
    const std::string given = "--max-vertices " + value;
    char* end = nullptr;
    // strtoul reports overflow through errno but never clears it, so a value left by an earlier
    // call would refuse a good number.
    errno = 0;
    const unsigned long count = std::strtoul(value.c_str(), &end, 10);
    // The first character must be a digit because strtoul also takes blanks and signs, and wraps a
    // negative number round to a huge one.
    const bool number = !value.empty() && value[0] >= '0' && value[0] <= '9' && *end == '\0' && errno == 0;
    if (!number || count < kFewestVertices || count > kMostVertices)
        throw CommandError(exit_usage, given +
                                           ": expected a whole number of vertices from 3 to 65536 (a mesh "
                                           "record holds 65,536 after texture splitting)");
    refuse_both(options, options.simplify.ratio > 0, given);
    options.simplify.max_vertices = count;
}

void set_simplify_ratio(const std::string& value, ImportOptions& options)
{
    const std::string given = "--simplify " + value;
    char* end = nullptr;
    const double ratio = std::strtod(value.c_str(), &end);
    // 1 is accepted and 0 is not: a stored ratio above 0 is how set_max_vertices knows this option
    // was given.
    if (value.empty() || *end != '\0' || !std::isfinite(ratio) || !(ratio > 0 && ratio <= 1))
        throw CommandError(exit_usage,
                           given + ": expected a share of the vertices kept, above 0 and at most 1");
    refuse_both(options, options.simplify.max_vertices > 0, given);
    options.simplify.ratio = ratio;
}
