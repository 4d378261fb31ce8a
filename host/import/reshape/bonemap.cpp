/*
 * Loads the user's name pairs from a JSON file, then turns them into node index pairs for two
 * given scenes. read_bone_map looks only at the text, so it can refuse a bad file before any scene
 * is consulted. resolve_bone_map takes its result and looks up both names of each entry, using the
 * stored path to word its errors. Every refusal is a BoneMapError, and the first one ends the
 * work.
 */
#include "host/import/reshape/bonemap.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

using json = nlohmann::json;

namespace
{

// Both callers deal with strings before they ask, so the default is left with the numeric types
// alone.
const char* kind_of(const json& value)
{
    switch (value.type())
    {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "true or false";
    case json::value_t::object:
        return "an object";
    case json::value_t::array:
        return "an array";
    default:
        return "a number";
    }
}

// Returns every match in node order, not just the first, because the caller treats none, one and
// several differently.
std::vector<int> nodes_named(const source::Description& d, const std::string& name)
{
    std::vector<int> found;
    for (size_t n = 0; n < d.nodes.size(); ++n)
        if (d.nodes[n].name == name)
            found.push_back(int(n));
    return found;
}

} // namespace

BoneMap read_bone_map(const std::string& path)
{
    // Binary mode leaves line endings alone, so the byte position in the parse error below counts
    // the file's own bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw BoneMapError(path + ": cannot be read (--bone-map)");
    std::ostringstream text;
    text << in.rdbuf();
    json document;
    // A member given twice would otherwise be read as its last value without a word.
    std::set<std::string> names;
    // The parser calls this as it reads, while both copies of a repeated key can still be seen.
    // Depth 1 is the keys of the outermost object; deeper keys are passed over, as a nested value
    // is refused below anyway. Returning true keeps the parsed value.
    const json::parser_callback_t once = [&](int depth, json::parse_event_t event, json& parsed)
    {
        if (event == json::parse_event_t::key && depth == 1 &&
            !names.insert(parsed.get<std::string>()).second)
            throw BoneMapError(path + ": entry '" + parsed.get<std::string>() +
                               "' is given twice: a motion name takes one character name");
        return true;
    };
    try
    {
        document = json::parse(text.str(), once);
    }
    catch (const json::parse_error& e)
    {
        throw BoneMapError(path + ": not JSON (at byte " + std::to_string(e.byte) +
                           "): --bone-map takes an object of the motion's names to the character's");
    }
    // An empty object passes and gives a map without entries.
    if (!document.is_object())
        throw BoneMapError(path + ": " +
                           (document.is_string() ? std::string("a string") : kind_of(document)) +
                           ", not an object of the motion's names to the character's (--bone-map)");
    BoneMap map;
    map.path = path;
    std::map<std::string, std::string> taken; // character name -> the motion name mapped to it
    // The json type keeps its members sorted by key, so entries come out in order of motion name,
    // not in the order of the file.
    for (const auto& [motion_name, value] : document.items())
    {
        if (!value.is_string())
            throw BoneMapError(path + ": entry '" + motion_name + "': the value is " + kind_of(value) +
                               ", not the name of a character's node (a string)");
        const std::string character_name = value.get<std::string>();
        // emplace leaves an existing pair untouched, so on a clash `earlier` still holds the
        // motion name that came first and the message can give both.
        const auto [earlier, first] = taken.emplace(character_name, motion_name);
        if (!first)
            throw BoneMapError(path + ": entries '" + earlier->second + "' and '" + motion_name +
                               "' both map to '" + character_name + "': a node takes the motion of one node");
        map.entries.emplace_back(motion_name, character_name);
    }
    return map;
}

std::vector<std::pair<int, int>> resolve_bone_map(const BoneMap& map, const source::Description& character,
                                                  const source::Description& motion)
{
    // One side of an entry: its node in `own`, or a message saying why there is none.
    auto node_of = [&](const std::string& entry, const std::string& name, const source::Description& own,
                       const source::Description& other, const char* own_role)
    {
        // The name's own file is searched first, so a name found in both files is no error. The
        // other file is searched only to tell a map written the wrong way round from a misspelt
        // name.
        const std::vector<int> found = nodes_named(own, name);
        const std::string where = map.path + ": entry '" + entry + "': '" + name + "' ";
        if (found.size() > 1)
            throw BoneMapError(where + "names " + std::to_string(found.size()) + " nodes of " + own.path +
                               ": a map pairs single nodes");
        if (!found.empty())
            return found.front();
        if (!nodes_named(other, name).empty())
            throw BoneMapError(where + "is a node of " + other.path + ", not of " + own.path + " (the " +
                               own_role + "): the map goes from the motion's names to the character's");
        throw BoneMapError(where + "is a node of neither " + motion.path + " nor " + character.path);
    };
    std::vector<std::pair<int, int>> pairs;
    for (const auto& [motion_name, character_name] : map.entries)
    {
        const int m = node_of(motion_name, motion_name, motion, character, "motion");
        const int c = node_of(motion_name, character_name, character, motion, "character");
        // The order flips here: entries hold motion then character, the pairs character then
        // motion. With a map from read_bone_map no node occurs in two pairs, since names are
        // unique on each side and each names a single node.
        pairs.emplace_back(c, m);
    }
    return pairs;
}
