/*
 * Turns the program's arguments into one checked Settings value or throws a usage error. The first
 * word picks the command and with it an option table; one shared loop then takes the remaining
 * words, checks each option against that table and stores its value. Rules that join several
 * options wait until the loop has ended, because options and scene names may come in any order. A
 * request for help is also returned as a Settings value, carrying only a topic, and the text for a
 * topic is looked up by a separate call.
 */
#include "host/cli/cli.h"

#include "host/cli/exitcodes.h"
#include "host/cli/exportoutput.h"
#include "host/cli/inputlimit.h"
#include "host/cli/options.h"
#include "host/cli/toolcommands.h"
#include "host/cli/unitoptions.h"
#include "host/import/reshape/clipselect.h"
#include "host/import/sceneloader.h"
#include "platform/messagebox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <type_traits>

namespace
{

// The options each command takes, and whether a value follows each.
struct KnownOption
{
    // Spelled with its dashes. Short and long forms are separate entries, because check_known
    // compares the word as typed, before canonical_option has run.
    const char* name;
    // Decides whether parse_command consumes another word. With a wrong false here, the value
    // would be read as a scene name. For --range it covers START alone; END is fetched separately.
    bool takes_value;
};

// A table only lets an option through. Its effect comes from a branch in parse_command or, for
// names without a branch there, from parse_tool_option, so a new entry needs one of the two.
constexpr KnownOption export_options[] = {
    {"-o", true},
    {"--output", true},
    {"-d", true},
    {"--output-dir", true},
    {"--depfile", true},
    {"-j", true},
    {"--jobs", true},
    {"--threads", true},
    {"--type", true},
    {"--stats", false},
    {"--special-case", false},
    {"--clip", true},
    {"--range", true},
    {"--list-outputs", false},
    {"--skeleton", true},
    {"--allow-missing-bones", false},
    {"--strict-bones", false},
    {"--bone-map", true},
    {"--keep-axes", false},
    {"--no-props", false},
    {"--separate-meshes", false},
    {"--mesh", true},
    {"--source-keys", false},
    {"--units", true},
    {"--scale", true},
    {"-v", false},
    {"--verbose", false},
    {"-q", false},
    {"--quiet", false},
    {"--interactive", false},
    {"--answer", true},
    {"--module", true},
    {"--max-input-size", true},
    {"--max-memory", true},
    {"--timeout", true},
    {"--report", true},
    {"-h", false},
    {"--help", false},
};
// clang-format off
constexpr KnownOption info_options[] = {
    {"--clip", true},           {"--keep-axes", false}, {"--source-keys", false}, {"--no-props", false},
    {"--brief", false},         {"--tree", false},      {"--json", false},
    {"--max-input-size", true}, {"--max-memory", true}, {"--timeout", true},
    {"--preview", true},        {"--frames", true},     {"--size", true},
    {"--units", true},          {"--scale", true},      {"--skeleton", true},    {"--allow-missing-bones", false},
    {"--strict-bones", false},  {"--bone-map", true},   {"--separate-meshes", false}, {"--mesh", true},
    {"-h", false},              {"--help", false},
};
// clang-format on
constexpr KnownOption demo_options[] = {
    {"-o", true},       {"--out", true},    {"-v", false}, {"--verbose", false}, {"-q", false},
    {"--quiet", false}, {"--module", true}, {"-h", false}, {"--help", false},
};
// Used only when the first word is no command. --module counts here together with --version; alone
// it still ends in the "no command given" error.
constexpr KnownOption top_options[] = {
    {"-h", false}, {"--help", false}, {"-V", false}, {"--version", false}, {"--module", true},
};
// --json has no branch in parse_command's chain, so it falls through to parse_tool_option.
constexpr KnownOption inspect_options[] = {{"--json", false}, {"--bones", false}, {"--help", false}};
constexpr KnownOption check_options[] = {{"--json", false}, {"--help", false}};
// --mesh may be repeated for export and info but not here: parse_command treats diff's --mesh as
// single-valued and leaves its meaning to parse_tool_option.
constexpr KnownOption diff_options[] = {
    {"--json", false}, {"--tolerance", true}, {"--mesh", true}, {"--help", false}};
// -o lands in settings.output, the same field export and demo use; --animation, --frames and
// --size go to parse_tool_option.
constexpr KnownOption preview_options[] = {{"-o", true},       {"--output", true}, {"--animation", true},
                                           {"--frames", true}, {"--size", true},   {"--help", false}};
// Serves the spelling suggestions and the topic check of "help", not the dispatch. A new command
// needs an entry here, a branch in parse_command_line and a text in usage_text.
constexpr const char* commands[] = {"export", "info", "demo", "inspect", "check", "diff", "preview"};

// Returns the error instead of throwing it, so that callers write the throw themselves. The
// compiler then sees that control ends there, and functions such as parse_type need no return
// after their last line.
CommandError usage_error(const std::string& message)
{
    return CommandError(exit_usage, message);
}

// Edit distance, for "did you mean" (words are short; the table is tiny).
size_t distance(const std::string& a, const std::string& b)
{
    // One row of the usual two-dimensional table is enough. After round i, row[j] is the distance
    // between the first i letters of a and the first j letters of b. It starts as round 0, where
    // an empty word needs j insertions.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
    {
        // The value up and to the left of the current cell. It has to be saved before row[0] is
        // overwritten, since the single row holds no older copy.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
        {
            // The old row[j] is the diagonal of the next column, so it is kept before the
            // assignment below replaces it.
            size_t up = row[j];
            // The three candidates are dropping a letter of a, adding a letter of b, and replacing
            // a letter, which is free when both are equal. Two swapped neighbours cost two edits:
            // "ifno" against "info" gives 2.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    // When a is empty the outer loop never runs and this is simply the length of b.
    return row[b.size()];
}

// Gives text ready to be appended to an error message, or an empty string when no name is close
// enough. For "exprt" among the commands the nearest is "export" at one edit, so the result is "
// (did you mean export?)".
template <typename List> std::string suggestion(const std::string& word, const List& names)
{
    std::string best;
    size_t best_distance = 3; // farther than two edits is no longer a likely typing slip
    for (const auto& entry : names)
    {
        std::string name;
        // The list holds either KnownOption entries or plain strings. This must be if constexpr:
        // with an ordinary if both assignments would have to compile for both kinds, and a
        // KnownOption cannot be assigned to a string.
        if constexpr (std::is_same_v<std::decay_t<decltype(entry)>, KnownOption>)
            name = entry.name;
        else
            name = entry;
        size_t d = distance(word, name);
        // Strictly less, so among equally close names the earliest in the list wins and the order
        // of a table decides ties.
        if (d < best_distance)
        {
            best_distance = d;
            best = name;
        }
    }
    return best.empty() ? "" : " (did you mean " + best + "?)";
}

// Walks the words after the command: options (with "--name value" or "--name=value") and
// positional words, in any order.
class Words
{
public:
    // Keeps the pointer to argv without copying the words, so the array must outlive this object.
    // The third argument is the index of the first word to hand out.
    Words(int argc, const char* const* argv, int first) : argc_(argc), argv_(argv), next_(first) {}

    bool done() const { return next_ >= argc_; }
    // Does not check the bounds; callers must have seen done() return false first. Each call moves
    // on by one word, and there is no way to step back.
    std::string take() { return argv_[next_++]; }

    // Returns the text after "=" if there was one, otherwise consumes the next word. An empty
    // inline_value means that no "=" was given, which holds because the callers refuse "--name="
    // beforehand. The next word is taken whatever it looks like, so a value may begin with a dash.
    std::string value_of(const std::string& option, std::string& inline_value)
    {
        if (!inline_value.empty())
            return inline_value;
        if (done())
            throw usage_error(option + ": needs a value");
        return take();
    }

private:
    int argc_;
    const char* const* argv_;
    int next_;
};

// Returns quietly for a listed name and throws for others. Names must match in full: export lists
// --output but not --out, so --out is refused there although demo accepts it. An empty command
// stands for the top level and leaves the command out of the message.
template <size_t N>
void check_known(const std::string& name, const KnownOption (&known)[N], const std::string& command)
{
    for (const KnownOption& option : known)
        if (name == option.name)
            return;
    throw usage_error("unknown option " + name + (command.empty() ? "" : " for " + command) +
                      suggestion(name, known) + " (see quorv " + (command.empty() ? "" : command + " ") +
                      "--help)");
}

// Matches exactly, in lower case only. "building" is refused like any other unknown type, but with
// a message that says why this choice is not offered.
ExportType parse_type(const std::string& value)
{
    if (value == "mesh")
        return ExportType::mesh;
    if (value == "animation")
        return ExportType::animation;
    if (value == "both")
        return ExportType::both;
    if (value == "building")
        throw usage_error("--type building: \"Building\" is disabled in the exporter's options dialog; "
                          "choose mesh, animation or both");
    throw usage_error("--type " + value + ": expected mesh, animation or both");
}

// A whole number from low to high, or 0 for anything else (low is at least 1).
int whole_number_within(const std::string& value, long low, long high)
{
    // strtol sets this to the first character it could not use. It must point at the terminating
    // zero, which refuses "4x", where it stops at the x.
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    // The test for an empty value is needed because strtol would leave end on the terminating zero
    // there too. A number too large for long is clamped to the limit of long and fails the range
    // test, and the cast to int cannot lose anything while high itself fits an int.
    return !value.empty() && *end == '\0' && n >= low && n <= high ? static_cast<int>(n) : 0;
}

// --threads N: one export's threads, its own included.
int parse_threads(const std::string& value)
{
    // Zero marks a refused value and so counts as false here. That works only because the lowest
    // number allowed is 1.
    if (const int threads = whole_number_within(value, 1, 256))
        return threads;
    throw usage_error("--threads " + value + ": give a whole number from 1 to 256");
}

// -j N: a whole number of processes, at least one; more than the machine could ever run side
// by side is a slip of the keyboard.
int parse_jobs(const std::string& value)
{
    if (const int jobs = whole_number_within(value, 1, 1024))
        return jobs;
    throw usage_error("-j " + value + ": expected a number of processes from 1 to 1024");
}

// The order of these tests matters. Eight digits at most and nothing but digits means that stoul
// can neither throw nor overflow: the largest number reaching it is 99999999. A year is 31536000
// seconds, so every permitted value fits the length limit. Zero passes and means no limit.
unsigned parse_seconds(const std::string& option, const std::string& value)
{
    // At most a year: a limit is meant to end something.
    if (value.empty() || value.size() > 8 || value.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(value) > 86400ul * 365)
        throw usage_error(option + " " + value + ": expected a number of seconds up to a year (0: no limit)");
    return static_cast<unsigned>(std::stoul(value));
}

// A time of --range: seconds, or frames of the exporter's 30 Hz grid with an "f" suffix.
double parse_range_time(const std::string& value)
{
    // The suffix is cut off before the number is parsed, so "45f" is read as 45 and returned as 45
    // / 30 = 1.5 seconds, while "1.5" is returned unchanged.
    const bool frames = !value.empty() && value.back() == 'f';
    const std::string number = frames ? value.substr(0, value.size() - 1) : value;
    char* end = nullptr;
    // strtod is not called for an empty number, such as the one left over from a lone "f". end is
    // still null then, so the condition below has to test for emptiness before it reads *end.
    const double parsed = number.empty() ? -1 : std::strtod(number.c_str(), &end);
    // strtod also accepts words such as "nan" and turns "1e999" into infinity, hence the isfinite
    // test. The upper bound is applied to the number as typed, before frames are turned into
    // seconds.
    if (number.empty() || *end != '\0' || !std::isfinite(parsed) || parsed < 0 || parsed > 86400.0 * 30)
        throw usage_error("--range: " + value +
                          " is not a time (seconds, or frames at 30 fps with an f suffix: "
                          "--range 1.5 3 or --range 45f 90f)");
    return frames ? parsed / 30.0 : parsed;
}

// Both ends are stored in seconds, even if one was given in frames: "45f 3" becomes 1.5 to 3.
void parse_range(const std::string& start, const std::string& end, ImportOptions& import)
{
    import.range_start = parse_range_time(start);
    import.range_end = parse_range_time(end);
    import.has_range = true;
    // Equal times are refused as well, so a range that gets past this point has a length above
    // zero.
    if (!(import.range_end > import.range_start))
        throw usage_error("--range " + start + " " + end + ": the end must come after the start");
}

// A result of 0 from the lookup is taken as "no such button", so 0 never leaves this function as
// an answer.
int parse_answer(const std::string& value)
{
    int answer = platform::answer_from_name(value.c_str());
    if (answer == 0)
        throw usage_error("--answer " + value + ": expected ok, cancel, abort, retry, ignore, yes or no");
    return answer;
}

// What several clips, --range and --type both do not combine with.
void check_clip_options(const Settings& settings)
{
    // One --clip can already stand for several clips, as "all" or as a pattern, so counting the
    // options is not enough. This sees only the text of the command line; the scene has not been
    // opened, and a pattern counts as several even if it would match a single clip.
    const bool several_clips =
        settings.clips.size() > 1 ||
        std::any_of(settings.clips.begin(), settings.clips.end(),
                    [](const std::string& clip) { return clip == "all" || is_clip_pattern(clip); });
    if (!settings.report.empty() &&
        (several_clips || settings.type == ExportType::both || settings.import.has_range))
        throw usage_error("--report: measures one export of a whole clip; give one --clip, no --range, and "
                          "--type mesh or animation");
    // Unlike --report, --interactive may be combined with --range, since a range still gives a
    // single export.
    if (settings.interactive && (several_clips || settings.type == ExportType::both))
        throw usage_error(
            "--interactive: one export at a time; several clips and --type both are batch runs");
    if (settings.list_outputs && !settings.output_folder.empty())
        throw usage_error("--list-outputs: one scene at a time, not with -d");
}

// --skeleton takes the motion alone: an animation export (the default with it), never a mesh.
void check_skeleton_options(Settings& settings)
{
    // Without --skeleton the options that depend on it are errors rather than being ignored, and
    // the first one found in the order below is named.
    if (settings.skeleton_scene.empty())
    {
        // The list compiles because all three pairs have the same type, a bool and a text. That is
        // why the bone map enters as a test for a non-empty name and not as the string itself.
        for (const auto& [given, name] : {std::pair{settings.allow_missing_bones, "--allow-missing-bones"},
                                          std::pair{settings.strict_bones, "--strict-bones"},
                                          std::pair{!settings.bone_map.empty(), "--bone-map"}})
            if (given)
                throw usage_error(std::string(name) +
                                  ": applies to --skeleton CHARACTER, which was not given");
        // Nothing else is changed on this path, so the type of an ordinary export stays as it was.
        return;
    }
    if (settings.command == Command::export_scene)
    {
        // type_given separates a type the user typed from the default. Without it a plain
        // "--skeleton hero.fbx" would be refused just because the type had not yet been set to
        // animation.
        if (settings.type_given && settings.type != ExportType::animation)
            throw usage_error("--skeleton: puts the scene's motion on CHARACTER's skeleton, so it writes the "
                              "animation file only; export CHARACTER itself for the mesh file (--type mesh)");
        // Marking the type as given makes this choice look like an explicit --type animation to
        // the code that runs afterwards. The info command has no type and skips this block.
        settings.type = ExportType::animation;
        settings.type_given = true;
    }
    // Concerns the character that lends the skeleton. A JSON file as the scene itself is refused
    // later, in the loop at the end of parse_command.
    if (is_json_scene_file(settings.skeleton_scene))
        throw usage_error("--skeleton " + settings.skeleton_scene +
                          ": a JSON scene cannot lend its skeleton (its bones are matched by name to an "
                          "imported file's); give a glTF, FBX or COLLADA character");
}

// Runs in three stages: read all words, return early for the tools and demo, then check export and
// info as a whole. Settings are filled in place, and an error in any stage abandons them by
// exception, so a caller never sees a half-checked value.
template <size_t N>
Settings parse_command(const std::string& command, Command kind, const KnownOption (&known)[N], Words& words)
{
    Settings settings;
    settings.command = kind;
    std::vector<std::string> positional;
    // Told of every option that takes a value, except those that may be repeated. Flags are not
    // noted, so giving -v twice does no harm.
    SingleValued single_valued;
    bool options_ended = false; // after "--" every word is a file name
    while (!words.done())
    {
        std::string word = words.take();
        if (word == "--" && !options_ended)
        {
            options_ended = true;
            continue;
        }
        // A lone "-" and an empty word are too short to be options and count as file names. Once
        // "--" has been seen everything does, including a second "--".
        if (options_ended || word.size() < 2 || word[0] != '-')
        {
            positional.push_back(word);
            continue;
        }
        std::string name = word, inline_value;
        // Only long options are split, and at the first "=", so "--mesh=Body=1" gives the name
        // --mesh and the value "Body=1". A short one such as "-o=x" stays whole and is then
        // refused as unknown.
        if (size_t equals = word.find('='); equals != std::string::npos && word.compare(0, 2, "--") == 0)
        {
            name = word.substr(0, equals);
            inline_value = word.substr(equals + 1);
            // Refused here because an empty inline_value later means "no value attached". Letting
            // it pass would make value_of swallow the next word instead.
            if (inline_value.empty())
                throw usage_error(name + ": needs a value");
        }
        // Must come before the lookup below, which answers false for a name it cannot find and
        // would treat an unknown option as a flag.
        check_known(name, known, command);
        auto takes_value = [&]
        {
            for (const KnownOption& option : known)
                if (name == option.name)
                    return option.takes_value;
            return false;
        }();
        // Catches forms such as "--stats=yes", whose value would otherwise be dropped without a
        // word.
        if (!takes_value && !inline_value.empty())
            throw usage_error(name + ": takes no value");
        // From here on the value has been consumed, whichever way it was written, and words stands
        // at the next option or file name.
        const std::string value = takes_value ? words.value_of(name, inline_value) : std::string();
        // An export takes several clips, export and info several meshes; the second value of
        // --range follows the first.
        const bool repeatable = (kind == Command::export_scene && name == "--clip") ||
                                (kind != Command::diff && name == "--mesh");
        // Uses the name as typed, since canonical_option is applied only further down.
        if (takes_value && !repeatable)
            single_valued.note(name, value);
        std::string range_end;
        if (name == "--range")
        {
            // value_of needs a variable to refer to. Leaving it empty makes it take the next word,
            // so "--range=1.5 3" works just like "--range 1.5 3".
            std::string none;
            range_end = words.value_of("--range START END", none);
        }
        // The branches below know mostly the long spellings: there is none for -q, -v, -j or -d,
        // so those depend on this step. It also comes before the list for the batch, which
        // compares and stores the long forms.
        name = canonical_option(name);
        // What each scene of a batch is exported with: everything but the batch's own options.
        if (name != "--output" && name != "--output-dir" && name != "--jobs" && name != "--quiet")
        {
            // Name and value are stored as separate words, even if they were joined: "--units=cm"
            // becomes "--units" and "cm". A range takes three words: the name, its start and its
            // end.
            settings.forwarded.push_back(name);
            if (takes_value)
                settings.forwarded.push_back(value);
            if (name == "--range")
                settings.forwarded.push_back(range_end);
        }

        if (name == "--help")
        {
            // A fresh Settings drops whatever was read so far, and the checks after the loop are
            // skipped, so "export --help" works without a scene. Words after --help are not looked
            // at, but an error in a word before it is still reported.
            Settings help;
            help.help_topic = command;
            return help;
        }
        if (name == "-o" || name == "--output" || name == "--out")
            settings.output = value;
        else if (name == "--output-dir")
            settings.output_folder = value;
        else if (name == "--jobs")
            settings.jobs = parse_jobs(value);
        else if (name == "--threads")
            settings.threads = parse_threads(value);
        else if (name == "--type")
        {
            // parse_type throws on a bad value, so type_given is set only together with a valid
            // type.
            settings.type = parse_type(value);
            settings.type_given = true;
        }
        else if (name == "--stats")
            settings.stats = true;
        else if (name == "--special-case")
            settings.special_case = true;
        else if (name == "--clip")
        {
            // The import options hold one clip, the last one given, while clips keeps them all in
            // order for an export of several.
            settings.import.clip = value;
            settings.clips.push_back(value);
        }
        else if (name == "--range")
            parse_range(value, range_end, settings.import);
        else if (name == "--list-outputs")
            settings.list_outputs = true;
        else if (name == "--skeleton")
            settings.skeleton_scene = value;
        else if (name == "--allow-missing-bones")
            settings.allow_missing_bones = true;
        else if (name == "--strict-bones")
            settings.strict_bones = true;
        else if (name == "--bone-map")
            settings.bone_map = value;
        else if (name == "--keep-axes")
            settings.import.keep_axes = true;
        else if (name == "--source-keys")
            settings.import.source_keys = true;
        else if (name == "--no-props")
            settings.import.props = false;
        else if (name == "--separate-meshes")
            settings.import.merge_meshes = false;
        else if (name == "--mesh" && kind != Command::diff)
            settings.import.mesh_patterns.push_back(value);
        else if (name == "--units")
            set_output_units(value, settings.import);
        else if (name == "--scale")
            set_length_scale(value, settings.import);
        else if (name == "--verbose")
            settings.verbose = true;
        else if (name == "--quiet")
            settings.quiet = true;
        else if (name == "--interactive")
            settings.interactive = true;
        else if (name == "--answer")
            settings.answer = parse_answer(value);
        else if (name == "--module")
            settings.module = value;
        else if (name == "--depfile")
            settings.depfile = value;
        else if (name == "--brief")
            settings.brief = true;
        else if (name == "--tree")
            settings.full_tree = true;
        else if (name == "--max-input-size")
            settings.max_input_bytes = parse_byte_count(name, value);
        else if (name == "--max-memory")
            settings.import.reader_limits.max_memory_bytes = parse_byte_count(name, value);
        else if (name == "--timeout")
            settings.import.reader_limits.timeout_seconds = parse_seconds(name, value);
        else
            parse_tool_option(name, value, settings);
    }
    // Can be tested only after the loop, as either option may come first.
    if (settings.quiet && settings.verbose)
        throw usage_error(command + ": --quiet and --verbose ask for opposite things; give one");

    // The tools read their own positional words and finish here. None of the scene checks below
    // applies to them, and settings.scene stays as finish_tool_settings leaves it.
    if (kind == Command::inspect || kind == Command::check || kind == Command::diff ||
        kind == Command::preview)
    {
        finish_tool_settings(command, positional, settings);
        return settings;
    }
    if (kind == Command::demo)
    {
        if (!positional.empty())
            throw usage_error("demo takes no scene: " + positional[0] + " (see quorv demo --help)");
        // Filled in after the loop, so an empty output still means "not given" until all options
        // have been read.
        if (settings.output.empty())
            settings.output = default_demo_folder;
        return settings;
    }

    if (positional.empty())
        throw usage_error(command + ": no scene file given (see quorv " + command + " --help)");
    // Only export takes several scenes. For info the first two names are quoted, which helps when
    // a missing quote has split one path into two words.
    if (kind != Command::export_scene && positional.size() > 1)
        throw usage_error(command + ": one scene at a time: " + positional[0] + " and " + positional[1]);
    // scene is the first name and scenes the full list, first included. For a single scene both
    // hold the same path.
    settings.scene = positional[0];
    settings.scenes = positional;

    if (kind == Command::export_scene)
    {
        // Comes before the outputs are settled, because --skeleton forces the type to animation
        // and the later steps must see that type. The --stats warning and check_clip_options read
        // settings.type too, and so follow both calls.
        check_skeleton_options(settings);
        settle_export_outputs(settings);
        // Only a warning: the export still goes ahead.
        if (settings.stats && settings.type == ExportType::animation)
            settings.warnings.push_back("--stats: the exporter shows statistics after a mesh export only");
        if (!settings.report.empty() && !settings.output_folder.empty())
            throw usage_error("--report: one scene at a time, not with -d");
        check_clip_options(settings);
    }
    // For info this call only checks how the options fit together; the part that sets a type is
    // limited to export.
    if (kind == Command::info)
        check_skeleton_options(settings);
    if (kind == Command::info && !settings.preview.empty())
        check_sheet_size("info --preview", settings.frames + 1, settings);

    // A JSON scene says every answer itself: it has no clips, axes or source keys to choose.
    for (const std::string& scene : settings.scenes)
    {
        // Every scene of a batch is looked at, so one JSON file among several FBX files is enough
        // to refuse the whole command when such an option is given.
        if (!is_json_scene_file(scene))
            continue;
        refuse_units_for_json(scene, settings.import);
        // Picks the first option that was used, in this order, and names only that one; with
        // --clip and --range both given the message speaks of --clip. The checks look at the
        // resulting settings, so merge_meshes being false stands for --separate-meshes. A null
        // pointer means that none was used.
        const char* option = !settings.import.clip.empty()            ? "--clip"
                             : settings.import.has_range              ? "--range"
                             : settings.import.keep_axes              ? "--keep-axes"
                             : settings.import.source_keys            ? "--source-keys"
                             : !settings.import.mesh_patterns.empty() ? "--mesh"
                             : !settings.import.merge_meshes          ? "--separate-meshes"
                             : !settings.skeleton_scene.empty()       ? "--skeleton"
                                                                      : nullptr;
        if (option)
            throw usage_error(scene + ": " + option +
                              " applies to glTF, FBX and COLLADA scenes, not to a JSON scene");
    }
    return settings;
}

} // namespace

// Expects argv[0] to be the program's name and starts reading at argv[1]. Each command passes its
// own table to parse_command by reference, which is how the table's length is known there. Errors
// leave as exceptions; nothing is printed here.
Settings parse_command_line(int argc, const char* const* argv)
{
    if (argc < 2)
        throw usage_error("no command given (see quorv --help)");

    Words words(argc, argv, 1);
    std::string first = words.take();
    if (first == "export")
        return parse_command(first, Command::export_scene, export_options, words);
    if (first == "info")
        return parse_command(first, Command::info, info_options, words);
    if (first == "demo")
        return parse_command(first, Command::demo, demo_options, words);
    if (first == "inspect")
        return parse_command(first, Command::inspect, inspect_options, words);
    if (first == "check")
        return parse_command(first, Command::check, check_options, words);
    if (first == "diff")
        return parse_command(first, Command::diff, diff_options, words);
    if (first == "preview")
        return parse_command(first, Command::preview, preview_options, words);
    if (first == "help")
    {
        Settings help;
        // The topic is optional: "quorv help" leaves it empty, which usage_text answers with the
        // general text. Words after the topic are not read.
        if (!words.done())
            help.help_topic = words.take();
        // "help" itself is not in the list, so "quorv help help" is refused as an unknown command.
        if (!help.help_topic.empty() &&
            std::find(std::begin(commands), std::end(commands), help.help_topic) == std::end(commands))
            throw usage_error("help: unknown command " + help.help_topic);
        return help;
    }

    // The top level: --help, --version [--module PATH].
    Settings settings;
    // Starts again at the first word, which was already taken for the comparisons above. In "quorv
    // --version" that word is the option itself and would otherwise be lost.
    words = Words(argc, argv, 1);
    SingleValued single_valued;
    bool version = false;
    while (!words.done())
    {
        std::string word = words.take();
        // A mistyped command ends up here, since it matched none of the names above: "exprt" is
        // reported as unknown with "export" as the suggestion.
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
        // The empty command name makes the message read "unknown option --foo (see quorv --help)".
        check_known(name, top_options, "");
        const std::string option = canonical_option(name);
        // Help wins at once, whatever --version or --module came before it. An untouched Settings
        // with an empty topic stands for the general help.
        if (option == "--help")
            return Settings{};
        if (option == "--version")
            version = true;
        else if (option == "--module")
        {
            // Only stored here, so --module may stand before or after --version.
            settings.module = words.value_of(name, inline_value);
            single_valued.note(name, settings.module);
        }
    }
    // Reached when the words were valid options but none of them asked for anything, as with
    // --module alone.
    if (!version)
        throw usage_error("no command given (see quorv --help)");
    settings.command = Command::version;
    return settings;
}

// Does not fail: a topic without a text of its own, the empty one included, gets the general text
// at the end. The texts are written by hand and not derived from the option tables, so a change to
// a table or a limit has to be repeated here.
std::string usage_text(const std::string& topic)
{
    if (topic == "export")
        return "usage: quorv export SCENE -o OUT.vn3 [options]\n"
               "       quorv export SCENE... -d OUTDIR [-j N] [options]\n"
               "\n"
               "Exports the scene's skinned meshes (or their animation) through the exporter module.\n"
               "SCENE is a JSON scene (.json), glTF (.gltf, .glb), FBX (.fbx) or COLLADA (.dae).\n"
               "\n"
               "options:\n"
               "  -o, --output OUT     the file to write: .vn3 (the mesh file) or .vna (the animation\n"
               "                       file), in lower case; DIR/ writes DIR/STEM.vn3. The animation\n"
               "                       file is named by making the last letter \"a\": x.vn3 gives x.vna\n"
               "  -d, --output-dir DIR export every SCENE into DIR/STEM.vn3 (or .vna), a table at the end\n"
               "  -j, --jobs N         with -d: N exports side by side, each in a process (default 1)\n"
               "  --threads N          threads one export may use for a long clip, its own included\n"
               "                       (default: one a processor quorv may run on, at most 8; with\n"
               "                       -j, shared among the jobs; 1: no other thread)\n"
               "  --depfile FILE       after the export, write FILE for Make or Ninja: the files\n"
               "                       written, depending on the scene and every file it names\n"
               "  --type TYPE          mesh, animation or both: the choice in the options dialog;\n"
               "                       default what OUT's extension says (.vna: animation), else mesh;\n"
               "                       both writes OUT.vn3 and OUT.vna from one read of the scene\n"
               "  --stats              tick \"Display Stats\": print the vertex and face counts\n"
               "                       before and after preparation (mesh exports)\n"
               "  --special-case       tick \"Special Case\": biped handling of \"Bip01\" and\n"
               "                       \"Bip01 Pelvis\"\n"
               "  --clip WHICH         the clip to export (glTF, FBX, COLLADA); default the first.\n"
               "                       WHICH is a name, an index, a wildcard (Robot_*), all,\n"
               "                       index:N or name:TEXT; an exact name wins. Repeatable. A\n"
               "                       wildcard, all or several clips write OUT_CLIP.vna each\n"
               "  --range START END    export that part of the clip: seconds from its start, or\n"
               "                       frames at 30 fps with an f suffix (--range 45f 90f)\n"
               "  --list-outputs       print the files the export would write, one a line, and\n"
               "                       write nothing\n"
               "  --skeleton CHARACTER put the scene's clips on CHARACTER's skeleton (glTF, FBX,\n"
               "                       COLLADA), matched by name from the skeleton's root: the\n"
               "                       animation fits CHARACTER's mesh file bone for bone. For\n"
               "                       motion files without a mesh:\n"
               "                         quorv export walk.fbx --skeleton hero.fbx -o hero.vna\n"
               "                       Names match also without a namespace (mixamorig:Hips) or\n"
               "                       a prefix every joint shares (Character1_Hips); bones the\n"
               "                       scene lacks hold their bind pose and motion CHARACTER has\n"
               "                       no bone for is left out, each named in a warning\n"
               "  --bone-map FILE      with --skeleton: a JSON object pairing the scene's node names\n"
               "                       with CHARACTER's, for names that do not match\n"
               "  --strict-bones       with --skeleton: refuse any bone or animated node without a\n"
               "                       match\n"
               "  --allow-missing-bones accepted and ignored: what it asked is now the default\n"
               "  --keep-axes          keep the source's axes (no Y-up to Z-up conversion)\n"
               "  --source-keys        keep the source's key times instead of baking 30 Hz keys\n"
               "  --no-props           leave out meshes without a skin that hang under a joint (by\n"
               "                       default each is bound to its joint, a sword to its hand)\n"
               "  --separate-meshes    one mesh record per mesh node, each with its own copy of the\n"
               "                       skeleton (the engine reads the first only); by default the\n"
               "                       meshes of one skeleton are merged into one\n"
               "  --mesh PATTERN       export only the mesh nodes whose names match (* and ?);\n"
               "                       !PATTERN leaves them out. Repeatable: --mesh 'Body*'\n"
               "                       --mesh '!*_LOD1'\n"
               "  --units UNIT         the length unit written: m (default), cm, mm, inch or ft,\n"
               "                       converted from the unit the file declares (not JSON)\n"
               "  --scale F            multiply every length by F after --units (not JSON)\n"
               "  -v, --verbose        show the exporter's debugger output and its dialogs\n"
               "  -q, --quiet          print nothing on success (warnings and errors still go to\n"
               "                       standard error)\n"
               "  --interactive        ask the dialogs and message boxes on the terminal\n"
               "  --answer BUTTON      answer message boxes that offer BUTTON (ok, cancel, abort,\n"
               "                       retry, ignore, yes, no) with it; default: their default button\n"
               "  --module PATH        the exporter module to load (default: $QUORV_MODULE, or\n"
               "                       QuorvExport.dle beside quorv or in ../lib/quorv/)\n"
               "  --max-input-size N   refuse a scene file larger than N bytes (K, M, G allowed;\n"
               "                       default 2G; 0: no limit)\n"
               "  --max-memory N       the FBX and COLLADA reader's memory limit in bytes (default\n"
               "                       8G; 0: no limit; off in sanitizer builds)\n"
               "  --timeout SECONDS    the FBX and COLLADA reader's time limit (default 300; 0: none)\n"
               "  --report FILE.json   after the export, the rigid-skinning error against the\n"
               "                       source's own skinning (quorv-report/1; one scene, not JSON)\n"
               "  -h, --help           this text\n"
               "  --                   the words after it are scene files, even when they begin with -\n"
               "\n"
               "A single-valued option is given once. A batch (-d) exits with the largest status of\n"
               "its scenes.\n"
               "exit status: 0 written, 1 usage, 2 scene unreadable, 3 ended by the exporter (a\n"
               "confirmed abort, or its heap notice), 4 export failed, 5 output cannot be written,\n"
               "6 module cannot be loaded\n";
    if (topic == "info")
        return "usage: quorv info SCENE [--clip NAME|INDEX] [--keep-axes] [--source-keys]\n"
               "                  [--units m|cm|mm|inch|ft] [--scale F] [--skeleton CHARACTER]\n"
               "                  [--separate-meshes] [--mesh PATTERN]...\n"
               "                  [--max-input-size N] [--max-memory N] [--timeout SECONDS]\n"
               "                  [--brief | --tree | --json]\n"
               "                  [--preview SHEET.png [--frames N] [--size WxH]]\n"
               "\n"
               "Describes the scene as the exporter would see it: first what an export would write\n"
               "or refuse, and why; then the skinned meshes, the clips and the node tree.\n"
               "\n"
               "options:\n"
               "  --brief     what an export would write or refuse, and the warnings, alone\n"
               "  --tree      the whole node tree (by default it stops 6 levels down)\n"
               "  --units UNIT, --scale F  lengths (sizes) in UNIT times F, as quorv export writes them\n"
               "  --separate-meshes, --mesh PATTERN  the meshes as quorv export presents them\n"
               "  --skeleton CHARACTER [--bone-map FILE] [--strict-bones]  the scene's clips on\n"
               "              CHARACTER's skeleton, as quorv export puts them: in the notes, each\n"
               "              bone and the rule that matched it\n"
               "  --json      everything as JSON (schema quorv-info/1, docs/json-reports.md)\n"
               "  --preview SHEET.png  also draw the source's contact sheet, as quorv preview draws\n"
               "              the export's (--frames N, --size WxH as there)\n"
               "\n"
               "exit status: 0 described, 1 usage, 2 scene unreadable\n";
    // The texts of the four file tools are kept with their option handling, so a change to those
    // options is documented there.
    if (topic == "inspect" || topic == "check" || topic == "diff" || topic == "preview")
        return tool_usage_text(topic);
    if (topic == "demo")
        return "usage: quorv demo [-o|--out DIR] [-v|--verbose] [-q|--quiet] [--module PATH]\n"
               "\n"
               "Exports the sample character shipped with quorv, mesh and animation, into DIR\n"
               "(default ./quorv-demo/), and says what it wrote.\n";
    return "usage: quorv COMMAND [options]\n"
           "\n"
           "commands:\n"
           "  export SCENE -o OUT.vn3   export a scene's skinned meshes or their animation\n"
           "  export SCENE... -d DIR    export several scenes into DIR\n"
           "  info SCENE                describe a scene as the exporter would see it\n"
           "  demo [--out DIR]          export the sample character into ./quorv-demo/\n"
           "  inspect FILE              what a written .vn3 or .vna file holds\n"
           "  check MESH [ANIM...]      validate written files and whether they fit each other\n"
           "  diff A B                  compare two written files of one kind\n"
           "  preview MESH -o PNG       a contact sheet of the character, bind pose and clip\n"
           "  help [COMMAND]            this text, or a command's options\n"
           "\n"
           "  -V, --version             the versions of quorv and of the exporter module\n"
           "  -h, --help                this text\n"
           "\n"
           "quorv COMMAND --help gives a command's options.\n";
}
