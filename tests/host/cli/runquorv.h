#pragma once
// Runs the built quorv program as a subprocess and keeps what it said.
#include <cstdint>
#include <string>
#include <vector>

namespace quorv_test
{

struct QuorvRun
{
    int status = -1; // the exit status; -1 when it did not exit normally
    std::string out; // standard output
    std::string err; // standard error
};

struct RunOptions
{
    std::string cwd;                      // empty: the test's own
    std::vector<std::string> environment; // "NAME=value" added to the test's own; "NAME=" unsets
    // The program's address space in bytes (0: unlimited). Not applied in sanitizer builds,
    // whose shadow memory such a limit kills at start.
    uint64_t address_space_limit = 0;
};

// quorv from the build's bin folder with these arguments; standard input is /dev/null.
QuorvRun run_quorv(const std::vector<std::string>& arguments, const RunOptions& options = {});

// The same, with standard input, output and error on a pseudo-terminal, as a user at a
// terminal runs it: `out` holds everything the terminal showed, `err` stays empty.
QuorvRun run_quorv_on_terminal(const std::vector<std::string>& arguments, const RunOptions& options = {});

std::string quorv_program();
std::string cli_scene(const std::string& name); // a fixture of tests/host/cli/scenes/
std::string bin_file(const std::string& name);  // a file in the build's bin folder

// The names in a folder, sorted; empty when it does not exist.
std::vector<std::string> folder_entries(const std::string& folder);

} // namespace quorv_test
