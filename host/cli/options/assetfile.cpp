/*
 * Reads a JSON file of per-scene options and feeds its fields through the same setters as the
 * command line's flags. The text is parsed and its version checked before any field is applied;
 * then each field is matched to an option row, skipped if the command line already gave that
 * option, and otherwise converted to the words the flag would have taken. Clips paired with file
 * stems take a route of their own but end at the same setter. Fields are applied in the file's
 * order, so an error leaves the earlier ones set.
 */
#include "host/cli/options/assetfile.h"

#include "host/cli/exitcodes.h"
#include "host/cli/options/optiontable.h"
#include "host/cli/options/suggestion.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using json = nlohmann::ordered_json; // the file's order, for the notes

namespace
{

// An asset file is a few lines; anything near this size is not one.
constexpr std::streamoff largest_asset_file = 1 << 20;

const char* const stems_field = "clips";

CommandError asset_error(const std::string& file, const std::string& message)
{
    return CommandError(exit_usage, file + ": " + message);
}

// The rows an export's asset file may hold.
const OptionRow* asset_row(const std::string& field)
{
    // Null covers two cases, a name that export does not know and an option that is not per-asset;
    // apply_asset_file looks the name up again to tell them apart.
    const OptionRow* row = find_option("--" + field, Command::export_scene);
    return row && row->per_asset ? row : nullptr;
}

std::vector<std::string> field_names()
{
    std::vector<std::string> names{"version", stems_field};
    // These names feed the suggestion for a misspelled field; substr(2) drops the leading dashes,
    // so "--units" is offered as "units".
    for (const OptionRow& row : option_table())
        if (row.per_asset && (row.commands & exporting))
            names.push_back(std::string(row.name).substr(2));
    return names;
}

json read_json(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw asset_error(file, "cannot open the asset file");
    in.seekg(0, std::ios::end);
    // The size is taken from the end position before anything is read into memory; a file of
    // exactly 1 MiB still passes.
    if (in.tellg() > largest_asset_file)
        throw asset_error(file, "larger than an asset file can be (1 MiB)");
    in.seekg(0);
    std::ostringstream text;
    text << in.rdbuf();
    try
    {
        return json::parse(text.str());
    }
    catch (const json::parse_error& e)
    {
        throw asset_error(file, "not JSON (byte " + std::to_string(e.byte) + ")");
    }
}

void check_version(const std::string& file, const json& fields)
{
    const auto version = fields.find("version");
    if (version == fields.end())
        throw asset_error(file, "no \"version\" field (this quorv reads version " +
                                    std::to_string(asset_file_version) + ")");
    // A version written as 1.0 or "1" is refused too, because neither is a JSON integer.
    if (!version->is_number_integer() || version->get<long long>() != asset_file_version)
        throw asset_error(file, "version " + version->dump() + ": this quorv reads version " +
                                    std::to_string(asset_file_version) + " only");
}

// One word of a value: a string as it stands, a number as JSON writes it.
std::string word_of(const std::string& file, const std::string& field, const json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number())
        return value.dump();
    throw asset_error(file, field + ": expected a string or a number, not " + value.dump());
}

std::string relative_to(const std::string& file, const std::string& path)
{
    // An empty path stays empty, since joining it would turn it into the folder itself. Otherwise
    // "../b.txt" in "sets/hero.json" becomes "sets/../b.txt", normalised to "b.txt".
    if (path.empty() || fs::path(path).is_absolute())
        return path;
    return (fs::path(file).parent_path() / path).lexically_normal().string();
}

// The sets of words a field stands for: one set for each time the flag would be given.
std::vector<OptionValues> values_of(const std::string& file, const std::string& field, const json& value,
                                    const OptionRow& row)
{
    const size_t count = value_count(row);
    if (count == 0)
    {
        if (!value.is_boolean())
            throw asset_error(file, field + ": expected true or false, not " + value.dump());
        // True gives one empty set of words, so the setter runs once; false gives no set, so it
        // does not run and no note is written.
        return value.get<bool>() ? std::vector<OptionValues>{{}} : std::vector<OptionValues>{};
    }
    std::vector<OptionValues> all;
    // A list means different things by row: for a repeatable one-value option ["a", "b"] becomes
    // two sets of one word, while for an option taking two values [10, 50] becomes one set, "10"
    // and "50".
    if (count == 1)
    {
        const bool repeatable = row.repeatable & exporting;
        if (!value.is_array())
            all.push_back({word_of(file, field, value)});
        else if (!repeatable)
            throw asset_error(file, field + ": expected one value (" + row.value + "), not a list");
        else
            for (const json& item : value)
                all.push_back({word_of(file, field, item)});
    }
    else
    {
        if (!value.is_array() || value.size() != count)
            throw asset_error(file, field + ": expected a list of " + std::to_string(count) + " values (" +
                                        row.value + ")");
        OptionValues words;
        for (const json& item : value)
            words.push_back(word_of(file, field, item));
        all.push_back(words);
    }
    // Paths are resolved here, before the setter sees them, because the setter cannot tell which
    // file a word came from.
    if (takes_path(row))
        for (OptionValues& words : all)
            for (std::string& word : words)
                word = relative_to(file, word);
    return all;
}

std::string spelled(const OptionRow& row, const OptionValues& words)
{
    std::string text = row.name;
    for (const std::string& word : words)
        text += " " + word;
    return text;
}

void set_row(const std::string& file, const OptionRow& row, const OptionValues& words, Settings& settings)
{
    try
    {
        row.set(settings, words);
    }
    catch (const CommandError& e)
    {
        // Keeps the setter's own exit code and message and only puts the file's name in front.
        throw CommandError(e.code(), file + ": " + e.what());
    }
}

// "clips": [{"clip": WORD, "stem": STEM}]: --clip WORD each, and the stems of the files.
void apply_clip_stems(const std::string& file, const json& value, Settings& settings)
{
    if (!value.is_array())
        throw asset_error(file,
                          std::string(stems_field) + ": expected a list of {\"clip\": ..., \"stem\": ...}");
    // Dereferenced without a test because apply_asset_file gets here only after the same lookup
    // has returned a row.
    const OptionRow& clip_row = *asset_row("clip");
    for (size_t k = 0; k < value.size(); ++k)
    {
        const std::string where = std::string(stems_field) + "[" + std::to_string(k) + "]";
        const json& entry = value[k];
        if (!entry.is_object())
            throw asset_error(file, where + ": expected {\"clip\": ..., \"stem\": ...}");
        // Unknown names are refused before the entry is used, so a misspelled "stem" is reported
        // and not taken for an entry without one.
        for (const auto& [name, item] : entry.items())
            if (name != "clip" && name != "stem")
                throw asset_error(file,
                                  where + ": unknown field " + name + suggestion(name, {"clip", "stem"}));
        const auto clip = entry.find("clip");
        if (clip == entry.end())
            throw asset_error(file,
                              where + ": no \"clip\" (the --clip word: a name, an index or a wildcard)");
        const std::string word = word_of(file, where + ".clip", *clip);
        // The word goes through --clip's own setter, so an entry without a stem acts just like the
        // flag.
        set_row(file, clip_row, {word}, settings);
        const auto stem = entry.find("stem");
        if (stem == entry.end())
        {
            settings.asset_notes.push_back(file + ": --clip " + word);
            continue;
        }
        if (!stem->is_string())
            throw asset_error(file, where + ".stem: expected a file name without its extension");
        const std::string name = stem->get<std::string>();
        // The stem becomes part of a file name, so both kinds of slash and the two dot names are
        // refused. Taking the characters as unsigned keeps UTF-8 bytes above 0x7F from comparing
        // as negative and being caught as control bytes.
        if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
            std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20; }))
            throw asset_error(file, where + ".stem " + stem->dump() +
                                        ": a file name in the output's folder (no folder, no control byte)");
        // Stored under the word as written, which may be a wildcard or an index and not a clip's
        // name.
        settings.clip_stems.emplace_back(word, name);
        settings.asset_notes.push_back(file + ": --clip " + word + " into " + name);
    }
}

} // namespace

std::string companion_asset_file(const std::string& scene)
{
    const fs::path path(scene);
    // stem() removes only the last extension: "art/hero.v2.fbx" gives "art/hero.v2.quorv.json".
    return (path.parent_path() / (path.stem().string() + ".quorv.json")).string();
}

void apply_asset_file(const std::string& file, const std::set<std::string>& given, Settings& settings)
{
    const json fields = read_json(file);
    if (!fields.is_object())
        throw asset_error(file, "expected a JSON object of fields ({\"version\": " +
                                    std::to_string(asset_file_version) + ", ...})");
    check_version(file, fields);
    for (const auto& [field, value] : fields.items())
    {
        if (field == "version")
            continue;
        // "clips" borrows the row of --clip, so a --clip on the command line overrides both the
        // "clip" and the "clips" field.
        const bool stems = field == stems_field;
        const OptionRow* row = stems ? asset_row("clip") : asset_row(field);
        if (!row)
        {
            // The option exists for export but may not be stored per asset, which deserves a
            // clearer answer than "unknown field".
            if (find_option("--" + field, Command::export_scene))
                throw asset_error(file,
                                  field + ": --" + field +
                                      " belongs to the run, not to the asset: give it on the command line");
            throw asset_error(file, "unknown field " + field + suggestion(field, field_names()));
        }
        // `given` holds long names, as row->name does. An overridden field is skipped before its
        // value is examined, leaving only a note.
        if (given.count(row->name))
        {
            settings.asset_notes.push_back(file + ": " + field + ": the command line's " + row->name +
                                           " instead");
            continue;
        }
        if (stems)
        {
            apply_clip_stems(file, value, settings);
            continue;
        }
        for (const OptionValues& words : values_of(file, field, value, *row))
        {
            // Set first and noted after, so a value the setter refuses leaves no note.
            set_row(file, *row, words, settings);
            settings.asset_notes.push_back(file + ": " + spelled(*row, words));
        }
    }
}
