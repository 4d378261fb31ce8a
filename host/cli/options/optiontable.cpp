// The option table: one row an option, sorted by name. A new option is one new row here (and
// its field in Settings); the parser, --help's check, the man page's and docs/cli.md's check
// pick it up from this table.
#include "host/cli/options/optiontable.h"

#include "host/cli/options/inputlimit.h"
#include "host/cli/options/optionvalues.h"
#include "host/cli/options/simplifyoptions.h"
#include "host/cli/options/unitoptions.h"

#include <algorithm>

namespace
{

// The command sets are bit masks, so one name can stand for a union and find_option can test a row
// with a single &. In a row, the set right after the handler says which commands take the option.
// The set after that is no_command except for --clip and the --mesh of scene_readers, whose
// handlers push onto a list instead of only overwriting a field.
constexpr CommandSet scene_readers = exporting | describing;       // export and info read a scene
// Used by the --module row alone. top_level belongs here as well, because its --version reports
// the exporter module's version along with the program's. describing is not part of the union,
// although it is part of scene_readers above.
constexpr CommandSet exporter_runs = top_level | exporting | demo; // they load the module

// clang-format off
const std::vector<OptionRow> rows = {
    {"--allow-missing-bones", "",   "",           [](Settings& s, const OptionValues&) { s.allow_missing_bones = true; }, scene_readers, no_command, true, "accepted and ignored: keeping missing bones at bind is the default"},
    {"--animation",        "",   "ANIM",          [](Settings& s, const OptionValues& v) { s.animation = v[0]; }, on(Command::preview), no_command, false, "the animation file whose clip the sheet shows"},
    {"--answer",           "",   "BUTTON",        [](Settings& s, const OptionValues& v) { s.answer = parse_answer(v[0]); }, exporting, no_command, true, "answer message boxes that offer BUTTON with it"},
    {"--asset",            "",   "FILE.json",     [](Settings& s, const OptionValues& v) { s.asset = v[0]; }, exporting, no_command, false, "the scene's per-asset file: its clips, units, meshes... (command-line flags override it)"},
    {"--bone-map",         "",   "FILE",          [](Settings& s, const OptionValues& v) { s.bone_map = v[0]; }, scene_readers, no_command, true, "with --skeleton: a JSON object pairing the scene's names with CHARACTER's"},
    {"--bones",            "",   "",              [](Settings& s, const OptionValues&) { s.bones_only = true; }, on(Command::inspect), no_command, false, "the bone tree alone"},
    {"--brief",            "",   "",              [](Settings& s, const OptionValues&) { s.brief = true; }, describing, no_command, false, "what an export would write or refuse, and the warnings, alone"},
    {"--clip",             "",   "WHICH",         [](Settings& s, const OptionValues& v) { s.import.clip = v[0]; s.clips.push_back(v[0]); }, scene_readers, exporting, true, "the clip to export: a name, an index, a wildcard, all, index:N or name:TEXT"},
    {"--depfile",          "",   "FILE",          [](Settings& s, const OptionValues& v) { s.depfile = v[0]; }, exporting, no_command, false, "write FILE for Make or Ninja after the export"},
    {"--frames",           "",   "N",             [](Settings& s, const OptionValues& v) { s.frames = parse_count("--frames", v[0], 1, 256); }, describing | on(Command::preview), no_command, false, "pictures over the clip, besides the bind pose"},
    {"--help",             "-h", "",              nullptr, top_level | scene_readers | demo | tools, no_command, false, "the command's options"},
    {"--interactive",      "",   "",              [](Settings& s, const OptionValues&) { s.interactive = true; }, exporting, no_command, false, "ask the dialogs and message boxes on the terminal"},
    {"--jobs",             "-j", "N",             [](Settings& s, const OptionValues& v) { s.jobs = parse_jobs(v[0]); }, exporting, no_command, false, "with -d: N exports side by side, each in a process"},
    {"--json",             "",   "",              [](Settings& s, const OptionValues&) { s.json = true; }, describing | exporting | on(Command::inspect) | on(Command::check) | on(Command::diff), no_command, false, "the report as JSON"},
    {"--keep-axes",        "",   "",              [](Settings& s, const OptionValues&) { s.import.keep_axes = true; }, scene_readers, no_command, true, "keep the source's axes (no Y-up to Z-up conversion)"},
    {"--key-error",        "",   "E",             [](Settings& s, const OptionValues& v) { set_key_error(v[0], s); }, scene_readers, no_command, true, "keep only the baked keys that hold every vertex within E (units, or E% of the height)"},
    {"--list-outputs",     "",   "",              [](Settings& s, const OptionValues&) { s.list_outputs = true; }, exporting, no_command, false, "print the files the export would write, and write nothing"},
    {"--max-input-size",   "",   "BYTES",         [](Settings& s, const OptionValues& v) { s.max_input_bytes = parse_byte_count("--max-input-size", v[0]); }, scene_readers, no_command, true, "refuse a scene file larger than this"},
    {"--max-memory",       "",   "BYTES",         [](Settings& s, const OptionValues& v) { s.import.reader_limits.max_memory_bytes = parse_byte_count("--max-memory", v[0]); }, scene_readers, no_command, true, "the FBX and COLLADA reader's memory limit"},
    {"--max-vertices",     "",   "N",             [](Settings& s, const OptionValues& v) { set_max_vertices(v[0], s.import); }, scene_readers, no_command, true, "simplify each skinned mesh to at most N vertices after texture splitting"},
    {"--mesh",             "",   "PATTERN",       [](Settings& s, const OptionValues& v) { s.import.mesh_patterns.push_back(v[0]); }, scene_readers, scene_readers, true, "only the mesh nodes whose names match; !PATTERN leaves them out"},
    {"--mesh",             "",   "MESH",          [](Settings& s, const OptionValues& v) { s.names_from = v[0]; }, on(Command::diff), no_command, false, "the mesh file that names an animation's bones"},
    {"--module",           "",   "PATH",          [](Settings& s, const OptionValues& v) { s.module = v[0]; }, exporter_runs, no_command, false, "the exporter module to load"},
    {"--no-props",         "",   "",              [](Settings& s, const OptionValues&) { s.import.props = false; }, scene_readers, no_command, true, "leave out meshes without a skin that hang under a joint"},
    {"--out",              "-o", "DIR",           [](Settings& s, const OptionValues& v) { s.output = v[0]; }, demo, no_command, false, "the folder to write into"},
    {"--output",           "-o", "OUT",           [](Settings& s, const OptionValues& v) { s.output = v[0]; }, exporting | on(Command::preview) | on(Command::view), no_command, false, "the file to write"},
    {"--output-dir",       "-d", "OUTDIR",        [](Settings& s, const OptionValues& v) { s.output_folder = v[0]; }, exporting, no_command, false, "export every scene into OUTDIR"},
    {"--preview",          "",   "SHEET.png",     [](Settings& s, const OptionValues& v) { s.preview = v[0]; }, describing, no_command, false, "also draw the source's contact sheet"},
    {"--quiet",            "-q", "",              [](Settings& s, const OptionValues&) { s.quiet = true; }, exporting | demo, no_command, false, "print nothing on success"},
    {"--range",            "",   "START END",     [](Settings& s, const OptionValues& v) { parse_range(v[0], v[1], s.import); }, exporting, no_command, true, "export that part of the clip"},
    {"--report",           "",   "REPORT.json",   [](Settings& s, const OptionValues& v) { s.report = v[0]; }, exporting, no_command, false, "the rigid-skinning error report after the export"},
    {"--scale",            "",   "F",             [](Settings& s, const OptionValues& v) { set_length_scale(v[0], s.import); }, scene_readers, no_command, true, "multiply every length by F after --units"},
    {"--separate-meshes",  "",   "",              [](Settings& s, const OptionValues&) { s.import.merge_meshes = false; }, scene_readers, no_command, true, "one mesh record per mesh node"},
    {"--separate-skeletons", "", "",              [](Settings& s, const OptionValues&) { s.import.join_nested_skins = false; }, scene_readers, no_command, true, "a skeleton per root: a skin inside another's skeleton keeps its own"},
    {"--simplify",         "",   "RATIO",         [](Settings& s, const OptionValues& v) { set_simplify_ratio(v[0], s.import); }, scene_readers, no_command, true, "simplify each skinned mesh to RATIO of its vertices"},
    {"--size",             "",   "WxH",           [](Settings& s, const OptionValues& v) { parse_picture_size(v[0], s); }, describing | on(Command::preview), no_command, false, "one picture's size in pixels"},
    {"--skeleton",         "",   "CHARACTER",     [](Settings& s, const OptionValues& v) { s.skeleton_scene = v[0]; }, scene_readers, no_command, true, "put the scene's clips on CHARACTER's skeleton"},
    {"--source-keys",      "",   "",              [](Settings& s, const OptionValues&) { s.import.source_keys = true; }, scene_readers, no_command, true, "keep the source's key times instead of baking 30 Hz keys"},
    {"--special-case",     "",   "",              [](Settings& s, const OptionValues&) { s.special_case = true; }, exporting, no_command, true, "tick \"Special Case\""},
    {"--stats",            "",   "",              [](Settings& s, const OptionValues&) { s.stats = true; }, exporting, no_command, false, "tick \"Display Stats\""},
    {"--strict-bones",     "",   "",              [](Settings& s, const OptionValues&) { s.strict_bones = true; }, scene_readers, no_command, true, "with --skeleton: refuse any bone or animated node without a match"},
    {"--threads",          "",   "N",             [](Settings& s, const OptionValues& v) { s.threads = parse_threads(v[0]); }, exporting, no_command, false, "threads one export may use, its own included"},
    {"--timeout",          "",   "SECONDS",       [](Settings& s, const OptionValues& v) { s.import.reader_limits.timeout_seconds = parse_seconds("--timeout", v[0]); }, scene_readers, no_command, true, "the FBX and COLLADA reader's time limit"},
    {"--tolerance",        "",   "T",             [](Settings& s, const OptionValues& v) { s.tolerance = parse_tolerance(v[0]); }, on(Command::diff), no_command, false, "floats closer than T are the same"},
    {"--tree",             "",   "",              [](Settings& s, const OptionValues&) { s.full_tree = true; }, describing, no_command, false, "the whole node tree"},
    {"--type",             "",   "TYPE",          [](Settings& s, const OptionValues& v) { s.type = parse_type(v[0]); s.type_given = true; }, exporting, no_command, true, "mesh, animation or both"},
    {"--units",            "",   "UNIT",          [](Settings& s, const OptionValues& v) { set_output_units(v[0], s.import); }, scene_readers, no_command, true, "the length unit written: m, cm, mm, inch or ft"},
    {"--verbose",          "-v", "",              [](Settings& s, const OptionValues&) { s.verbose = true; }, exporting | demo, no_command, false, "show the exporter's debugger output"},
    {"--version",          "-V", "",              nullptr, top_level, no_command, false, "the versions of quorv and of the exporter module"},
    {"--view",             "",   "SIDE",          [](Settings& s, const OptionValues& v) { s.sheet_view = parse_sheet_view_name(v[0]); }, describing | on(Command::preview), no_command, false, "where the sheet's camera stands: front, back, left, right, top or degrees"},
};
// clang-format on

} // namespace

// Hands out the table itself, not a copy, so pointers and references to its rows stay good for the
// rest of the run: the vector is const and is never resized. It is filled by dynamic
// initialization, so it can be counted on once main has started, but not from a static initializer
// in another source file. Code that walks it meets some names twice, such as --mesh, once for each
// meaning.
const std::vector<OptionRow>& option_table()
{
    return rows;
}

// Looks an option up by its long or short name, for one command. The command is part of the key
// because names are shared: --mesh is a pattern for the scene readers and a mesh file for diff,
// and -o belongs to --out in demo but to --output elsewhere. Rows that share a name must therefore
// have command sets that do not overlap, or the later row could not be reached for the common
// command. The row found may hold a null handler, as --help and --version do, so the caller must
// deal with those before calling it.
const OptionRow* find_option(const std::string& name, Command command)
{
    // A linear scan that stops at the first match. It does not depend on the rows being sorted, so
    // a row out of order would still be found.
    const auto taken =
        std::find_if(rows.begin(), rows.end(),
                     [&](const OptionRow& row)
                     {
                         // Names are compared whole and with their case: "--outp" does not find
                         // --output, and -v and -V are different options. A row without a short
                         // form holds "" there, and the test of its first character keeps an empty
                         // `name` from matching it. Without that test, an empty argument to an
                         // exporting command would be taken for --allow-missing-bones, the first
                         // such row.
                         return (row.commands & on(command)) &&
                                (name == row.name || (*row.short_name && name == row.short_name));
                     });
    // Null covers two cases, a name that no row has and a name that only other commands take. A
    // caller that wants to tell them apart has to search option_table() by name. A non-null result
    // points into the table and is not the caller's to free.
    return taken == rows.end() ? nullptr : &*taken;
}

// The placeholder shown in the help also fixes how many values the option takes, so rewording one
// can change the parsing. The handlers read v[0], and --range reads v[1] too, without checking how
// many there are; this many values must be collected before a handler is called.
size_t value_count(const OptionRow& row)
{
    // A flag has the placeholder "", which holds no space and would otherwise be counted as one
    // value by the line below.
    if (!*row.value)
        return 0;
    // One more than the number of spaces: "BYTES" has none and gives 1, "START END" has one and
    // gives 2. A placeholder must thus be words parted by single spaces, with none at either end;
    // a doubled space would ask for a value too many.
    return 1 + std::count(row.value, row.value + std::char_traits<char>::length(row.value), ' ');
}

// Decided from the placeholder's spelling, as value_count is, and not from a column of its own. A
// new row gets its answer from the word chosen for its value: FILE, as in --bone-map and
// --depfile, or CHARACTER, as in --skeleton, gives true, while N or RATIO gives false.
bool takes_path(const OptionRow& row)
{
    // Copied into a std::string so that == below compares the characters; on the row's raw pointer
    // it would compare addresses.
    const std::string value = row.value;
    const std::string file = "FILE";
    // CHARACTER must be the whole placeholder, while FILE may also be the end of a longer one;
    // both are matched in upper case. The length test has to come first: for "N" the subtraction 1
    // - 4 would wrap to a huge offset, and compare throws std::out_of_range for an offset past the
    // end.
    return value == "CHARACTER" ||
           (value.size() >= file.size() && value.compare(value.size() - file.size(), file.size(), file) == 0);
}
