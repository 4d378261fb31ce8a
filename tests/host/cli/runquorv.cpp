#include "runquorv.h"

#include "support/tempdir.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorv_test
{

std::string quorv_program()
{
    return std::string(QUORV_BIN_DIR) + "/quorv";
}

std::string cli_scene(const std::string& name)
{
    return std::string(QUORV_CLI_SCENES) + "/" + name;
}

std::string bin_file(const std::string& name)
{
    return std::string(QUORV_BIN_DIR) + "/" + name;
}

std::vector<std::string> folder_entries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

QuorvRun run_quorv(const std::vector<std::string>& arguments, const RunOptions& options)
{
    TempDir streams;
    const std::string out_path = streams.file("stdout"), err_path = streams.file("stderr");

    // Built before the fork: the child only calls what is safe after it.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
    {
        std::string entry = *e;
        // The module comes from beside the program unless a test says otherwise.
        if (entry.rfind("QUORV_MODULE=", 0) != 0)
            environment.push_back(entry);
    }
    for (const std::string& extra : options.environment)
        if (extra.back() != '=')
            environment.push_back(extra);
    std::vector<char*> envp, argv;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = quorv_program();
    std::vector<std::string> words = arguments;
    argv.push_back(program.data());
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0)
    {
        int in = open("/dev/null", O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0)
            _exit(127);
#ifndef __SANITIZE_ADDRESS__
        if (options.address_space_limit)
        {
            const rlimit limit{options.address_space_limit, options.address_space_limit};
            setrlimit(RLIMIT_AS, &limit);
        }
#endif
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    QuorvRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}

QuorvRun run_quorv_on_terminal(const std::vector<std::string>& arguments, const RunOptions& options)
{
    std::string program = quorv_program();
    std::vector<std::string> words = arguments;
    std::vector<char*> argv{program.data()};
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0)
    {
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0)
            _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    QuorvRun run;
    if (child < 0)
        return run;
    // Read until the child's side is closed (EIO on Linux), then collect its status.
    char buffer[4096];
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
        run.out.append(buffer, static_cast<size_t>(n));
    close(terminal);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

} // namespace quorv_test
