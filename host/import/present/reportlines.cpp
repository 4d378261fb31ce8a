/*
 * Folds report lines in two passes: the first splits each line at its first ": " and groups by the
 * text after it, the second rebuilds the list in order of first appearance.
 */
#include "host/import/present/reportlines.h"

#include <algorithm>
#include <unordered_map>

void merge_report_lines(std::vector<std::string>& lines)
{
    struct Merged
    {
        std::vector<std::string> subjects;
        std::string what;
    };
    std::vector<Merged> merged;
    std::unordered_map<std::string, size_t> by_what; // what (or the whole line) -> merged entry
    for (const std::string& line : lines)
    {
        const size_t colon = line.find(": ");
        const std::string subject = colon == std::string::npos ? std::string() : line.substr(0, colon);
        const std::string what = colon == std::string::npos ? line : line.substr(colon + 2);
        // The prefix keeps a whole line apart from a subject's text: "done" is keyed "\ndone" and
        // "Arm: done" is keyed ": done", so they stay two entries.
        const std::string key = (colon == std::string::npos ? "\n" : ": ") + what;
        auto [at, fresh] = by_what.emplace(key, merged.size());
        if (fresh)
            merged.push_back({{}, what});
        std::vector<std::string>& subjects = merged[at->second].subjects;
        // A subject repeated with the same text is listed once.
        if (colon != std::string::npos &&
            std::find(subjects.begin(), subjects.end(), subject) == subjects.end())
            subjects.push_back(subject);
    }
    lines.clear();
    for (const Merged& m : merged)
    {
        std::string line;
        for (const std::string& subject : m.subjects)
            line += (line.empty() ? "" : ", ") + subject;
        lines.push_back(line.empty() ? m.what : line + ": " + m.what);
    }
}
