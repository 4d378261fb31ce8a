/*
 * Holds a source tree to a layering written as a table in a document. read_floors turns the table
 * into rooms with floor numbers, and check_tree takes those rooms, gathers the source files under
 * them and resolves their quoted includes against that file list. Each resolved include is judged
 * at once for direction and also recorded as an edge between rooms and between units. Once the
 * files are read, loops searches both graphs, so loop findings come after those of direction.
 */
#include "includefloors.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace floors
{

std::vector<Room> read_floors(const std::string& document)
{
    std::vector<Room> rooms;
    std::istringstream lines(document);
    std::string line;
    bool in_section = false;
    int floor = 0;
    const std::regex folder("`([A-Za-z0-9_./-]+/)`");
    while (std::getline(lines, line))
    {
        // Any other second-level heading closes the section, so tables further down the document
        // add no rooms.
        if (line.rfind("## ", 0) == 0)
        {
            in_section = line == "## Floors";
            continue;
        }
        // The dashed separator row is dropped here; the heading row gets through, but without a
        // back-quoted folder it yields no room.
        if (!in_section || line.rfind("|", 0) != 0 || line.rfind("|---", 0) == 0)
            continue;
        const size_t name_end = line.find('|', 1);
        if (name_end == std::string::npos)
            continue;
        std::string name = line.substr(1, name_end - 1);
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        // For "| base | `x/` | no: kept |" the cells are "| `x/` | no: kept |"; trimming the
        // closing bar and cutting after the last remaining one leaves "no: kept", which turns
        // file_loops off.
        const std::string cells = line.substr(name_end);
        std::string last = cells.substr(0, cells.find_last_not_of(" |") + 1);
        last = last.substr(last.find_last_of('|') + 1);
        last.erase(0, last.find_first_not_of(' '));
        const bool file_loops = last.rfind("no", 0) != 0;
        bool any = false;
        for (std::sregex_iterator m(cells.begin(), cells.end(), folder), end; m != end; ++m)
        {
            rooms.push_back({(*m)[1].str(), floor, name, file_loops});
            any = true;
        }
        // Only a row that named a folder takes up a number, which keeps the lowest floor at 0
        // despite the heading row.
        if (any)
            ++floor;
    }
    return rooms;
}

namespace
{

bool is_source(const fs::path& p)
{
    return p.extension() == ".h" || p.extension() == ".cpp";
}

// The index of the room holding `relative` (the longest folder that is its prefix), or -1.
int room_of(const std::string& relative, const std::vector<Room>& rooms)
{
    // The folder's closing '/' matters to the prefix test: "b/" must not claim "bc/x.h". With
    // nested rooms "a/" and "a/json/", the file "a/json/j.h" goes to the second.
    int best = -1;
    for (size_t i = 0; i < rooms.size(); ++i)
        if (relative.rfind(rooms[i].folder, 0) == 0 &&
            (best < 0 || rooms[i].folder.size() > rooms[size_t(best)].folder.size()))
            best = int(i);
    return best;
}

// Drops the extension, so "b/export.h" and "b/export.cpp" both become "b/export" and count as one
// node.
std::string unit_of(const std::string& relative)
{
    const fs::path p(relative);
    return (p.parent_path() / p.stem()).string();
}

// The loops of a directed graph: each strongly connected set of more than one node, in order.
std::vector<std::vector<std::string>> loops(const std::map<std::string, std::set<std::string>>& edges)
{
    // Tarjan's algorithm: index numbers the nodes in order of first visit, and low holds the
    // smallest index found reachable through nodes still on the stack.
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> on_stack;
    std::vector<std::vector<std::string>> found;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v)
    {
        index[v] = low[v] = next++;
        stack.push_back(v);
        on_stack.insert(v);
        auto out = edges.find(v);
        if (out != edges.end())
            for (const std::string& w : out->second)
            {
                // A node already visited but off the stack belongs to a finished set and cannot
                // lie on a loop with v, so it is passed over.
                if (!index.count(w))
                {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                }
                else if (on_stack.count(w))
                    low[v] = std::min(low[v], index[w]);
            }
        // When low equals index, v is the first visited node of its set, and everything above it
        // on the stack is the rest of that set.
        if (low[v] != index[v])
            return;
        std::vector<std::string> set;
        std::string w;
        do
        {
            w = stack.back();
            stack.pop_back();
            on_stack.erase(w);
            set.push_back(w);
        } while (w != v);
        if (set.size() > 1)
        {
            // Sorting the names, and the sets after the search, makes the messages independent of
            // where the search entered a loop.
            std::sort(set.begin(), set.end());
            found.push_back(set);
        }
    };
    for (const auto& [v, out] : edges)
        if (!index.count(v))
            visit(v);
    std::sort(found.begin(), found.end());
    return found;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : ", ") + n;
    return text;
}

} // namespace

Findings check_tree(const std::string& root, const std::vector<Room>& rooms)
{
    Findings findings;
    std::vector<std::string> files;
    for (const Room& room : rooms)
    {
        const fs::path folder = fs::path(root) / room.folder;
        // A room without a folder is reported and skipped; the remaining rooms are still checked.
        if (!fs::is_directory(folder))
        {
            findings.missing.push_back(room.folder);
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && is_source(entry.path()))
                files.push_back(fs::relative(entry.path(), root).generic_string());
    }
    // A room nested in another is walked twice, so its files are listed twice; unique removes only
    // neighbours and needs the sort first.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    const std::set<std::string> known(files.begin(), files.end());

    // Anchored at the start of the line: angle-bracket includes and those behind a // are not
    // matched.
    const std::regex include_line(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::map<std::string, std::set<std::string>> room_edges, unit_edges;
    for (const std::string& file : files)
    {
        const int from = room_of(file, rooms);
        std::ifstream in(fs::path(root) / file);
        std::string line;
        while (std::getline(in, line))
        {
            std::smatch m;
            if (!std::regex_search(line, m, include_line))
                continue;
            // Written from the project's root, or (a few tests' habit) beside the file.
            std::string target = m[1].str();
            // For example "export.h" in b/skeleton.cpp is not a known path from the root, so it is
            // tried as "b/export.h". A name unknown both ways is ignored.
            if (!known.count(target))
                target = (fs::path(file).parent_path() / target).lexically_normal().generic_string();
            if (!known.count(target))
                continue;
            const int to = room_of(target, rooms);
            if (from < 0 || to < 0)
                continue;
            const Room& a = rooms[size_t(from)];
            const Room& b = rooms[size_t(to)];
            if (b.floor > a.floor)
                findings.problems.push_back(file + " includes " + target + ": " + a.folder + " (" +
                                            a.floor_name + ") is below " + b.folder + " (" + b.floor_name +
                                            ")");
            // An include up a floor is recorded as an edge too, so together with one going down it
            // can also produce a loop finding.
            if (from != to)
                room_edges[a.folder].insert(b.folder);
            // Both ends must be in rooms held to the rule; a file's include of its own unit's
            // header is no edge.
            if (unit_of(file) != unit_of(target) && a.file_loops && b.file_loops)
                unit_edges[unit_of(file)].insert(unit_of(target));
        }
    }
    for (const auto& loop : loops(room_edges))
        findings.problems.push_back("rooms include each other round a loop: " + joined(loop));
    for (const auto& loop : loops(unit_edges))
        findings.problems.push_back("files include each other round a loop: " + joined(loop));
    return findings;
}

} // namespace floors
