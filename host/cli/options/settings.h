#pragma once
// The command line: what the user asked for, as a settings struct with defaults. Parsing
// checks everything that can be checked without touching a file, so a mistake costs nothing.
#include "host/import/assimp/supervise.h"
#include "host/import/description/importoptions.h"
#include "host/import/description/readlimits.h"

#include <string>
#include <utility>
#include <vector>

enum class Command
{
    help,
    version,
    export_scene,
    info,
    demo,
    inspect, // the tools over written files
    check,
    diff,
    preview,
    view,
};

enum class ExportType
{
    mesh,      // "Mesh" in the options dialog
    animation, // "Animation"
    both,      // a mesh export, then an animation export, from one read of the scene
};

struct Settings
{
    Command command = Command::help;
    std::string help_topic; // with Command::help: "", "export", "info" or "demo"

    std::string scene;               // export, info
    std::string output;              // export: -o; demo: the folder (--out)
    std::vector<std::string> scenes; // export: every scene given (several with -d only)
    std::string output_folder;       // export -d: the folder of a batch; empty: one scene, -o
    int jobs = 0;                    // -j: the batch's processes; 0: not given (1 with -d)
    int threads = 0;                 // --threads: one export's threads, its own included; 0: not given
    ExportType type = ExportType::mesh;
    bool type_given = false;          // --type was given; else the output's extension decides
    bool stats = false;               // tick "Display Stats"
    bool special_case = false;        // tick "Special Case"
    ImportOptions import;             // --clip (the last given), --range, --keep-axes, --source-keys, --key-error
    bool key_error_given = false;     // --key-error was given (refused with --source-keys and JSON scenes)
    std::vector<std::string> clips;   // export: every --clip, in order (clipselect.h reads them)
    std::string asset;                // export --asset: the per-asset file (assetfile.h)
    // The asset file's "clips" that name their file: the --clip word and the file's stem.
    std::vector<std::pair<std::string, std::string>> clip_stems;
    std::vector<std::string> asset_notes; // what came from the asset file and what the command line kept
    bool list_outputs = false;        // export --list-outputs: print the files, write nothing
    bool verbose = false;             // show the exporter's debugger output
    bool quiet = false;               // nothing on standard output on success; warnings and errors stay
    bool interactive = false;         // the dialogs and boxes are asked on the terminal
    int answer = 0;                   // --answer: the button message boxes get when they offer it; 0: default
    std::string module;               // --module; empty: $QUORV_MODULE, else beside the executable
    std::string depfile;              // export --depfile: the dependency file to write
    std::string skeleton_scene;       // export --skeleton: the character whose bone tree the motion takes
    // export --allow-missing-bones: accepted for old command lines; what it asked is the default now.
    bool allow_missing_bones = false;
    bool strict_bones = false; // export --strict-bones: any bone or animated node without a match refused
    std::string bone_map;      // export --bone-map FILE: the motion's names paired with the character's
    bool brief = false;               // info --brief: the verdict alone
    bool full_tree = false;           // info --tree: the whole node tree
    uint64_t max_input_bytes = default_max_input_bytes; // --max-input-size; 0: no limit

    // inspect, check, diff, preview: the written files, in the order given
    std::vector<std::string> files;
    bool json = false;       // --json: the report as JSON (docs/json-reports.md)
    bool bones_only = false; // inspect --bones
    double tolerance = 0;    // diff --tolerance: absolute, per float
    std::string names_from;  // diff --mesh: the mesh file that names an animation's bones
    std::string animation;   // preview --animation
    int frames = 8;          // preview --frames: pictures over the clip, besides the bind pose
    int cell_width = 256;    // preview --size WxH: one picture's size in pixels
    int cell_height = 256;
    std::string sheet_view = "front"; // preview, info --preview --view: where the camera stands
    std::string report;  // export --report: the rigid-skinning error report (JSON)
    std::string preview; // info --preview: the source's contact sheet (PNG)

    std::vector<std::string> warnings; // what was accepted but will not do what it may seem to
    // export: the options as given, minus -o, -d, -j and -q, in their long form: what each scene
    // of a batch is exported with.
    std::vector<std::string> given; // the option table's names of the options on the line, in order
    std::vector<std::string> forwarded;
};

// Parses argv (argv[0] is the program). Throws CommandError with exit_usage and a message
// that names the offending word, suggesting the nearest option where one is close.
Settings parse_command_line(int argc, const char* const* argv);

// The text of `quorv --help` (topic "") or `quorv COMMAND --help` (usage.cpp).
std::string usage_text(const std::string& topic);

// The folder `quorv demo` writes into unless --out says otherwise.
inline constexpr const char* default_demo_folder = "quorv-demo";
