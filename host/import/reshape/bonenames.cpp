/*
 * Prepares the shortened forms of node names that let two files agree where their plain names
 * differ. match_names first strips namespaces from all nodes, then derives one shared prefix from
 * the joints among them, and last cuts that prefix from every node that has it. The order matters,
 * since a namespace in front would hide a common prefix.
 */
#include "host/import/reshape/bonenames.h"

#include "host/import/description/sceneerror.h"

#include <map>

namespace
{

// The longest prefix ending in '_' that every joint's bare name starts with and is longer
// than (a prefix never takes a whole name).
std::string shared_prefix(const std::vector<std::string>& bare, const std::vector<bool>& joints)
{
    auto counts = [&](size_t n) { return joints[n] && !bare[n].empty() && !is_made_up_name(bare[n]); };
    // Points into `bare`, which stays unchanged here. `common` is the length of the start shared
    // by all names counted so far and can only shrink.
    const std::string* first = nullptr;
    size_t common = 0, count = 0;
    for (size_t n = 0; n < bare.size(); ++n)
    {
        if (!counts(n))
            continue;
        ++count;
        if (!first)
        {
            first = &bare[n];
            common = bare[n].size();
            continue;
        }
        size_t k = 0;
        while (k < common && k < bare[n].size() && bare[n][k] == (*first)[k])
            ++k;
        common = k;
    }
    // One name alone shares nothing.
    if (count < 2)
        return "";
    // Keeps at least one character of each name outside the prefix. With "rig_" and "rig_hip"
    // common falls from 4 to 3, no underscore is left within it, and the result is empty.
    for (size_t n = 0; n < bare.size(); ++n)
        if (counts(n) && bare[n].size() <= common)
            common = bare[n].size() - 1;
    // Cuts back to the last underscore inside the common part: "rig_leg_l" and "rig_leg_r" share 8
    // characters and give "rig_leg_". The tests for zero keep common - 1 from wrapping round.
    const size_t end = first->rfind('_', common == 0 ? 0 : common - 1);
    return end == std::string::npos || common == 0 ? "" : first->substr(0, end + 1);
}

} // namespace

std::string without_namespace(const std::string& name)
{
    // The last colon counts, so "a:b:Hips" becomes "Hips".
    const size_t colon = name.rfind(':');
    // "Hips:" keeps its name: a namespace is never all of it.
    return colon == std::string::npos || colon + 1 == name.size() ? name : name.substr(colon + 1);
}

bool is_made_up_name(const std::string& name)
{
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    return name.rfind("$ColladaAutoName$_", 0) == 0;
}

// Both flag vectors need one element per node of `d`, and bare and stem are filled in that same
// order.
MatchNames match_names(const source::Description& d, const std::vector<bool>& joints,
                       const std::vector<bool>& relevant)
{
    MatchNames names;
    for (const source::Node& node : d.nodes)
        names.bare.push_back(without_namespace(node.name));
    names.prefix = shared_prefix(names.bare, joints);
    std::map<std::string, size_t> seen; // stem -> the first relevant node with it
    for (size_t n = 0; n < d.nodes.size(); ++n)
    {
        const std::string& bare = names.bare[n];
        names.stem.push_back(bare.compare(0, names.prefix.size(), names.prefix) == 0 &&
                                     bare.size() > names.prefix.size()
                                 ? bare.substr(names.prefix.size())
                                 : bare);
        // Other nodes still get a stem but may share one freely.
        if (!relevant[n] || is_made_up_name(d.nodes[n].name))
            continue;
        const auto [earlier, first] = seen.emplace(names.stem[n], n);
        // Identical full names are let through here; only different names that shorten to the same
        // stem are refused, such as "a:Hips" and "b:Hips".
        if (!first && d.nodes[earlier->second].name != d.nodes[n].name)
            throw SceneError(d.path + ": '" + d.nodes[earlier->second].name + "' and '" + d.nodes[n].name +
                             "' are both '" + names.stem[n] +
                             "' once their prefixes are removed, so neither can be matched by name "
                             "(--skeleton); rename one of them, or pair them with --bone-map");
    }
    return names;
}
