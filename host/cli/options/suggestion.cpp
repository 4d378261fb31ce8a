#include "host/cli/options/suggestion.h"

#include <algorithm>

namespace
{

// Edit distance (words are short; the lists are tiny).
size_t distance(const std::string& a, const std::string& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
    {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
        {
            size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

} // namespace

std::string suggestion(const std::string& word, const std::vector<std::string>& names)
{
    std::string best;
    size_t best_distance = 3; // farther than two edits is no longer a likely typing slip
    for (const std::string& name : names)
    {
        size_t d = distance(word, name);
        if (d < best_distance)
        {
            best_distance = d;
            best = name;
        }
    }
    return best.empty() ? "" : " (did you mean " + best + "?)";
}
