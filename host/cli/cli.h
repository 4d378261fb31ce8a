#pragma once
// The command line: what the user asked for, as a settings struct with defaults. Parsing
// checks everything that can be checked without touching a file, so a mistake costs nothing.
#include "host/import/importoptions.h"
#include "host/import/readlimits.h"
#include "host/import/supervise.h"

#include <string>
#include <vector>

enum class Command
{
    help,
    version,
    export_scene,
    info,
    demo,
};

enum class ExportType
{
    mesh,      // "Mesh" in the options dialog
    animation, // "Animation"
};

struct Settings
{
    Command command = Command::help;
    std::string help_topic; // with Command::help: "", "export", "info" or "demo"

    std::string scene;  // export, info
    std::string output; // export: -o; demo: the folder (--out)
    ExportType type = ExportType::mesh;
    bool stats = false;        // tick "Display Stats"
    bool special_case = false; // tick "Special Case"
    ImportOptions import;      // --clip, --keep-axes, --source-keys
    bool verbose = false;      // show the exporter's debugger output
    bool interactive = false;  // the dialogs and boxes are asked on the terminal
    int answer = 0;            // --answer: the button message boxes get when they offer it; 0: default
    std::string module;        // --module; empty: $QUORV_MODULE, else beside the executable
    uint64_t max_input_bytes = default_max_input_bytes; // --max-input-size; 0: no limit
    SuperviseLimits reader_limits; // --max-memory, --timeout: the FBX and COLLADA reader's child

    std::vector<std::string> warnings; // what was accepted but will not do what it may seem to
};

// Parses argv (argv[0] is the program). Throws CommandError with exit_usage and a message
// that names the offending word, suggesting the nearest option where one is close.
Settings parse_command_line(int argc, const char* const* argv);

// The text of `quorv --help` (topic "") or `quorv COMMAND --help`.
std::string usage_text(const std::string& topic);

// The folder `quorv demo` writes into unless --out says otherwise.
inline constexpr const char* default_demo_folder = "quorv-demo";
