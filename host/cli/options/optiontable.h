#pragma once
// Every option of every command, one row each (optiontable.cpp holds the rows). The parser,
// the "did you mean" suggestions and the test that holds --help, the man page and docs/cli.md
// to the same options all read this table; nothing else lists options.
#include "host/cli/options/settings.h"

#include <string>
#include <vector>

// Which commands take an option: a bit for each Command, the top level (no command) as help.
using CommandSet = unsigned;
constexpr CommandSet on(Command command)
{
    return 1u << static_cast<unsigned>(command);
}
inline constexpr CommandSet top_level = on(Command::help) | on(Command::version);
inline constexpr CommandSet exporting = on(Command::export_scene);
inline constexpr CommandSet describing = on(Command::info);
inline constexpr CommandSet demo = on(Command::demo);
inline constexpr CommandSet tools =
    on(Command::inspect) | on(Command::check) | on(Command::diff) | on(Command::preview) | on(Command::view);
inline constexpr CommandSet no_command = 0; // given more than once nowhere

// The words that follow an option, as many as its row's value names (one for "FILE", two
// for "START END", none for a switch).
using OptionValues = std::vector<std::string>;
using SetOption = void (*)(Settings& settings, const OptionValues& values);

struct OptionRow
{
    const char* name;       // the long form: "--clip"
    const char* short_name; // "-o", or "" for none
    const char* value;      // the value's name in help texts ("FILE", "START END"); "" for a switch
    SetOption set;          // what the option sets; the values are checked here
    CommandSet commands;    // the commands that take it
    CommandSet repeatable;  // where a value may be given again (a switch always may)
    bool per_asset;         // whether a per-asset file may hold it (what it sets is the asset's,
                            // not the run's: not the output, the module or the terminal)
    const char* help;       // one line: what the option does
};

// The rows, sorted by name.
const std::vector<OptionRow>& option_table();

// The row of `name` (long or short form) for `command`; nullptr when the command takes no
// such option.
const OptionRow* find_option(const std::string& name, Command command);

// How many words follow the option: the words of its value's name.
size_t value_count(const OptionRow& row);

// Whether the option's value is a path (its name is FILE or CHARACTER, or ends in FILE): an
// asset file's paths are taken relative to the asset file.
bool takes_path(const OptionRow& row);
