/*
 * Turns the program's arguments into one Settings value or throws a usage error. The first word
 * selects a command; the words after it are read one at a time against the option table, whose
 * rows store their own values, and the file names are collected on the side. Rules that involve
 * several options wait until all words are read, because options may come in any order. For an
 * export, the asset file is merged in before those cross-checks, so its values face them too.
 * Without a command, only the top-level options are accepted.
 */
#include "host/cli/options/settings.h"

#include "host/cli/exitcodes.h"
#include "host/cli/options/assetfile.h"
#include "host/cli/options/exportoutput.h"
#include "host/cli/options/keyerroroption.h"
#include "host/cli/options/optiontable.h"
#include "host/cli/options/singlevalued.h"
#include "host/cli/options/suggestion.h"
#include "host/cli/options/toolsettings.h"
#include "host/cli/options/unitoptions.h"
#include "host/import/reshape/clipselect.h"
#include "host/import/sceneloader.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace
{

// Used for suggestions and to validate the topic of "help"; a command added to the table in
// parse_command_line needs its name here as well.
const std::vector<std::string> commands = {"export", "info", "demo",    "inspect",
                                           "check",  "diff", "preview", "view"};

CommandError usage_error(const std::string& message)
{
    return CommandError(exit_usage, message);
}

// The names a command takes, in the table's order, each row's long form before its short one.
std::vector<std::string> names_taken(Command command)
{
    std::vector<std::string> names;
    // row.commands is a bit set, and on() gives the bit of one command.
    for (const OptionRow& row : option_table())
        if (row.commands & on(command))
        {
            names.push_back(row.name);
            // An empty short name marks a row that has none.
            if (*row.short_name)
                names.push_back(row.short_name);
        }
    return names;
}

// Walks the words after the command: options (with "--name value" or "--name=value") and
// positional words, in any order.
class Words
{
public:
    Words(int argc, const char* const* argv, int first) : argc_(argc), argv_(argv), next_(first) {}

    bool done() const { return next_ >= argc_; }
    // Call only when done() is false; there is no bounds check here.
    std::string take() { return argv_[next_++]; }

    std::string value_of(const std::string& option, std::string& inline_value)
    {
        // An empty inline value means that none was written, which is unambiguous because the
        // callers refuse "--name=" beforehand.
        if (!inline_value.empty())
            return inline_value;
        if (done())
            throw usage_error(option + ": needs a value");
        // The next word is taken whatever it looks like, so a value may begin with a dash, as a
        // negative number does.
        return take();
    }

private:
    int argc_;
    const char* const* argv_;
    int next_;
};

// The row of `name` for `command`, or the usage error of an unknown option.
const OptionRow& known_option(const std::string& name, Command command, const std::string& command_word)
{
    if (const OptionRow* row = find_option(name, command))
        return *row;
    // An empty command word stands for the top level and leaves the command out of the message.
    throw usage_error("unknown option " + name + (command_word.empty() ? "" : " for " + command_word) +
                      suggestion(name, names_taken(command)) + " (see quorv " +
                      (command_word.empty() ? "" : command_word + " ") + "--help)");
}

// What several clips, --range and --type both do not combine with.
void check_clip_options(const Settings& settings)
{
    // A single --clip counts as several when it is "all" or a pattern, since it may match more
    // than one clip; whether it really does is not known until the scene is read.
    const bool several_clips =
        settings.clips.size() > 1 ||
        std::any_of(settings.clips.begin(), settings.clips.end(),
                    [](const std::string& clip) { return clip == "all" || is_clip_pattern(clip); });
    if (!settings.report.empty() && (several_clips || settings.import.has_range))
        throw usage_error("--report: measures one export of a whole clip; give one --clip and no --range");
    if (settings.interactive && (several_clips || settings.type == ExportType::both))
        throw usage_error(
            "--interactive: one export at a time; several clips and --type both are batch runs");
    if (settings.json && !settings.list_outputs)
        throw usage_error("--json: export prints JSON for --list-outputs only (the list of files as JSON)");
    if (settings.list_outputs && !settings.output_folder.empty())
        throw usage_error("--list-outputs: one scene at a time, not with -d");
}

// --skeleton takes the motion alone: an animation export (the default with it), never a mesh.
void check_skeleton_options(Settings& settings)
{
    // These three only modify --skeleton, so without it they are refused instead of being ignored.
    if (settings.skeleton_scene.empty())
    {
        for (const auto& [given, name] : {std::pair{settings.allow_missing_bones, "--allow-missing-bones"},
                                          std::pair{settings.strict_bones, "--strict-bones"},
                                          std::pair{!settings.bone_map.empty(), "--bone-map"}})
            if (given)
                throw usage_error(std::string(name) +
                                  ": applies to --skeleton CHARACTER, which was not given");
        return;
    }
    if (settings.command == Command::export_scene)
    {
        // Only a type that was asked for can conflict; one left at its default is simply replaced
        // by animation below. This has to happen before settle_export_outputs looks at the type.
        if (settings.type_given && settings.type != ExportType::animation)
            throw usage_error("--skeleton: puts the scene's motion on CHARACTER's skeleton, so it writes the "
                              "animation file only; export CHARACTER itself for the mesh file (--type mesh)");
        settings.type = ExportType::animation;
        settings.type_given = true;
    }
    // Applies to info as well as export, unlike the rule about the type above.
    if (is_json_scene_file(settings.skeleton_scene))
        throw usage_error("--skeleton " + settings.skeleton_scene +
                          ": a JSON scene cannot lend its skeleton (its bones are matched by name to an "
                          "imported file's); give a glTF, FBX or COLLADA character");
}

// What each scene of a batch is exported with: every option but the batch's own.
bool forwarded_to_batch(const OptionRow& row)
{
    // These four are left out because they describe the whole batch: where its files go, how many
    // jobs run and how much is printed.
    const std::string name = row.name;
    return name != "--output" && name != "--output-dir" && name != "--jobs" && name != "--quiet";
}

// Reads the words after the command into `settings` and `positional`, as the option table
// says. Returns false for --help, which ends the reading.
bool read_options(const std::string& command, Words& words, Settings& settings,
                  std::vector<std::string>& positional, std::set<std::string>& given)
{
    SingleValued single_valued;
    bool options_ended = false; // after "--" every word is a file name
    while (!words.done())
    {
        std::string word = words.take();
        // Only the first "--" ends the options; a second one is taken as a file name.
        if (word == "--" && !options_ended)
        {
            options_ended = true;
            continue;
        }
        // A lone "-" is shorter than two characters and so counts as a positional word, not an
        // option.
        if (options_ended || word.size() < 2 || word[0] != '-')
        {
            positional.push_back(word);
            continue;
        }
        std::string name = word, inline_value;
        // Only long options are split at "=", and at the first one, so "--name=a=b" has the value
        // "a=b".
        if (size_t equals = word.find('='); equals != std::string::npos && word.compare(0, 2, "--") == 0)
        {
            name = word.substr(0, equals);
            inline_value = word.substr(equals + 1);
            if (inline_value.empty())
                throw usage_error(name + ": needs a value");
        }
        const OptionRow& row = known_option(name, settings.command, command);
        const size_t count = value_count(row);
        // Catches a switch written with a value, such as "--quiet=1", which would otherwise lose
        // the value unnoticed.
        if (count == 0 && !inline_value.empty())
            throw usage_error(name + ": takes no value");
        OptionValues values;
        if (count > 0)
            values.push_back(words.value_of(name, inline_value));
        // Repeats are tracked under the row's long name, so a short and a long spelling collide,
        // while the message can show the name as typed. Only the first value is recorded.
        if (count > 0 && !(row.repeatable & on(settings.command)))
            single_valued.note(row.name, name, values[0]);
        // `none` is empty, so the remaining values come from the following words: for an option
        // taking two, "--name=10 50" gives 10 from the inline part and 50 from here.
        for (std::string none; values.size() < count;)
            values.push_back(words.value_of(name + " " + row.value, none));
        if (forwarded_to_batch(row))
        {
            // Rebuilt from the long name with each value as a separate word, so the spelling and
            // any "=" used on the command line do not matter later.
            settings.forwarded.push_back(row.name);
            settings.forwarded.insert(settings.forwarded.end(), values.begin(), values.end());
        }
        // A row without a setter ends the reading at once, so words after --help are not checked,
        // though mistakes before it have already been reported.
        if (!row.set)
            return false; // --help
        // The set serves lookups when the asset file is merged; settings.given below keeps the
        // order and any repeats.
        given.insert(row.name);
        row.set(settings, values);
        settings.given.push_back(row.name);
    }
    return true;
}

// A JSON scene says every answer itself: it has no clips, axes or source keys to choose.
void check_json_scenes(const Settings& settings)
{
    for (const std::string& scene : settings.scenes)
    {
        if (!is_json_scene_file(scene))
            continue;
        refuse_units_for_json(scene, settings.import);
        // The chain names only the first option that applies: with both a clip and --keep-axes
        // set, the message mentions --clip. It tests the settings and not the words typed, so
        // values from an asset file are caught too.
        const char* option = !settings.import.clip.empty()            ? "--clip"
                             : settings.import.has_range              ? "--range"
                             : settings.import.keep_axes              ? "--keep-axes"
                             : settings.import.source_keys            ? "--source-keys"
                             : settings.key_error_given               ? "--key-error"
                             : !settings.import.mesh_patterns.empty() ? "--mesh"
                             : !settings.import.merge_meshes          ? "--separate-meshes"
                             : !settings.import.join_nested_skins     ? "--separate-skeletons"
                             : settings.import.simplify.max_vertices  ? "--max-vertices"
                             : settings.import.simplify.ratio > 0     ? "--simplify"
                             : !settings.skeleton_scene.empty()       ? "--skeleton"
                                                                      : nullptr;
        if (option)
            throw usage_error(scene + ": " + option +
                              " applies to glTF, FBX and COLLADA scenes, not to a JSON scene");
    }
}

// Options that ask for another report than one already asked for: taking one of them in
// silence would print what the user did not ask for.
void refuse_other_reports(const std::string& command, const Settings& settings)
{
    struct Pair
    {
        bool first, second;
        const char* first_name;
        const char* second_name;
        const char* why;
    };
    // Each pair is tested on its own and the first conflict found is thrown, so with all three
    // options set the message is about --json and --brief.
    const Pair pairs[] = {
        {settings.json, settings.brief, "--json", "--brief", "the JSON report is the whole report"},
        {settings.json, settings.full_tree, "--json", "--tree", "the JSON report holds the whole tree"},
        {settings.brief, settings.full_tree, "--brief", "--tree", "the brief report has no tree"},
    };
    for (const Pair& pair : pairs)
        if (pair.first && pair.second)
            throw usage_error(command + ": " + pair.first_name + " and " + pair.second_name +
                              " ask for different reports (" + pair.why + "); give one");
}

// The sheet's options shape a sheet (info: --preview) or its clip (preview: --animation) that
// is drawn only when asked for: without it they would change nothing, and say nothing.
void refuse_sheet_options_without_sheet(const Settings& settings)
{
    // preview draws a sheet by itself, whereas info does so only with --preview.
    const bool sheet_drawn = settings.command == Command::preview || !settings.preview.empty();
    const char* const sheet =
        settings.command == Command::preview ? "--animation ANIM" : "--preview SHEET.png";
    for (const std::string& name : settings.given)
    {
        const bool shapes_clip = name == "--frames";
        const bool shapes_sheet = name == "--size" || name == "--view";
        // --frames needs more than the others under preview: without --animation it is refused,
        // while --size and --view are accepted there. Under info all three depend on --preview
        // alone.
        if ((shapes_clip &&
             (!sheet_drawn || (settings.command == Command::preview && settings.animation.empty()))) ||
            (shapes_sheet && !sheet_drawn))
            throw usage_error(name + ": applies to " + sheet + ", which was not given");
    }
}

// What the options of one command mean together, and its files, checked once all are read.
void finish_command(const std::string& command, const std::vector<std::string>& positional,
                    const std::set<std::string>& given, Settings& settings)
{
    const Command kind = settings.command;
    if (settings.quiet && settings.verbose)
        throw usage_error(command + ": --quiet and --verbose ask for opposite things; give one");
    refuse_other_reports(command, settings);
    refuse_sheet_options_without_sheet(settings);

    // These commands have their own rules for files, so they leave before the scene checks below.
    if (kind == Command::inspect || kind == Command::check || kind == Command::diff ||
        kind == Command::preview || kind == Command::view)
    {
        finish_tool_settings(command, positional, settings);
        return;
    }
    if (kind == Command::demo)
    {
        if (!positional.empty())
            throw usage_error("demo takes no scene: " + positional[0] + " (see quorv demo --help)");
        // An output still empty here was not given, so the default folder applies.
        if (settings.output.empty())
            settings.output = default_demo_folder;
        return;
    }

    if (positional.empty())
        throw usage_error(command + ": no scene file given (see quorv " + command + " --help)");
    if (kind != Command::export_scene && positional.size() > 1)
        throw usage_error(command + ": one scene at a time: " + positional[0] + " and " + positional[1]);
    // `scene` is the first file and `scenes` the full list; only export can get here with more
    // than one.
    settings.scene = positional[0];
    settings.scenes = positional;

    if (kind == Command::export_scene)
    {
        // Must come before the checks below, so that they see the merged values. `given` lists
        // only what the command line set, which is what keeps those options from being
        // overwritten.
        if (!settings.asset.empty())
            apply_asset_file(settings.asset, given, settings);
        // Comes before the outputs are settled because it may change the type to animation.
        check_skeleton_options(settings);
        settle_export_outputs(settings);
        // A warning and not an error: the export can still run, and the option merely has no
        // effect.
        if (settings.stats && settings.type == ExportType::animation)
            settings.warnings.push_back("--stats: the exporter shows statistics after a mesh export only");
        if (!settings.report.empty() && !settings.output_folder.empty())
            throw usage_error("--report: one scene at a time, not with -d");
        check_clip_options(settings);
    }
    if (kind == Command::info)
        check_skeleton_options(settings);
    if (kind == Command::info && !settings.preview.empty())
        check_sheet_size("info --preview", settings.frames + 1, settings);

    // Checked for export and info alike, after the merge, so one option from the asset file and
    // the other from the command line still conflict.
    if (settings.key_error_given && settings.import.source_keys)
        throw usage_error("--key-error: --source-keys presents the source's own keys, which are not reduced; "
                          "give one of them");
    // Runs last because the options it refuses may have come from the asset file.
    check_json_scenes(settings);
}

Settings read_command(const std::string& command, Command kind, Words& words)
{
    Settings settings;
    settings.command = kind;
    // Set before any option is read, so that an explicit value replaces the default and not the
    // other way round.
    use_default_key_error(settings.import);
    std::vector<std::string> positional;
    std::set<std::string> given;
    if (!read_options(command, words, settings, positional, given))
    {
        // A fresh value drops whatever was stored before --help was met, leaving only the topic.
        Settings help;
        help.help_topic = command;
        return help;
    }
    finish_command(command, positional, given, settings);
    return settings;
}

} // namespace

Settings parse_command_line(int argc, const char* const* argv)
{
    if (argc < 2)
        throw usage_error("no command given (see quorv --help)");

    // Starts at 1 to pass over the program's own name.
    Words words(argc, argv, 1);
    std::string first = words.take();
    static const std::pair<const char*, Command> named[] = {
        {"export", Command::export_scene}, {"info", Command::info},   {"demo", Command::demo},
        {"inspect", Command::inspect},     {"check", Command::check}, {"diff", Command::diff},
        {"preview", Command::preview},     {"view", Command::view},
    };
    for (const auto& [word, kind] : named)
        if (first == word)
            return read_command(first, kind, words);
    if (first == "help")
    {
        Settings help;
        if (!words.done())
            help.help_topic = words.take();
        // An empty topic is accepted and asks for the general help. A topic must be a real
        // command, so "help help" is refused.
        if (!help.help_topic.empty() &&
            std::find(std::begin(commands), std::end(commands), help.help_topic) == std::end(commands))
            throw usage_error("help: unknown command " + help.help_topic);
        return help;
    }

    // The top level: --help, --version [--module PATH].
    Settings settings;
    // Starts over from the first word, which was taken above to look for a command but may itself
    // be an option.
    words = Words(argc, argv, 1);
    SingleValued single_valued;
    bool version = false;
    while (!words.done())
    {
        std::string word = words.take();
        // No command matched the first word, so anything here that is not an option is reported as
        // an unknown command, with the closest name suggested.
        if (word.size() < 2 || word[0] != '-')
            throw usage_error("unknown command " + word + suggestion(word, commands) + " (see quorv --help)");
        std::string name = word, inline_value;
        if (size_t equals = word.find('='); equals != std::string::npos)
        {
            name = word.substr(0, equals);
            inline_value = word.substr(equals + 1);
            if (inline_value.empty())
                throw usage_error(name + ": needs a value");
        }
        // Command::help selects the rows valid without a command, and the empty word keeps a
        // command out of the error text.
        const OptionRow& row = known_option(name, Command::help, "");
        const std::string option = row.name;
        if (option == "--help")
            return Settings{};
        // Only remembered, not returned at once, so that a --module after it is still read.
        if (option == "--version")
            version = true;
        else
        {
            // Options other than the two above are read as taking exactly one value, so a
            // top-level row with another count would need handling here.
            const std::string value = words.value_of(name, inline_value);
            single_valued.note(row.name, name, value);
            row.set(settings, {value});
        }
    }
    // A --module without --version selects nothing to run and is treated as a missing command.
    if (!version)
        throw usage_error("no command given (see quorv --help)");
    settings.command = Command::version;
    return settings;
}
