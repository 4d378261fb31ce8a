#pragma once
// What kind of failure ended a command, as its exit status, and the error that carries it
// from wherever it is found up to main.
#include <stdexcept>
#include <string>

enum ExitCode : int
{
    exit_ok = 0,
    exit_usage = 1, // an unknown option, a missing argument, "Building" asked for
    exit_scene = 2, // the scene cannot be read
    // 3 belongs to the exporter itself: a confirmed abort or the heap notice ends the process.
    exit_export = 4,        // DoExport returned 0
    exit_output_folder = 5, // the output cannot be written: folder, permission, space, quota
    exit_module = 6,        // the exporter module cannot be loaded
};

// One line for the user, "FILE: what is wrong" where there is a file to name; main prints it
// as "quorv: error: " + what() and exits with code().
class CommandError : public std::runtime_error
{
public:
    CommandError(ExitCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
    ExitCode code() const { return code_; }

private:
    ExitCode code_;
};
