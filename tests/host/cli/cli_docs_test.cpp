// The command examples of the documents, run: every ```console block of docs/*.md and the
// README is a transcript ("$ command", then what it prints on standard output and error), run
// with the built quorv first on PATH in a fresh folder that holds the project's examples/.
// "..." in a printed line stands for any text (a path that depends on the machine).
// Examples that need a user's own files are written as ```sh blocks and are not run.
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace
{

namespace fs = std::filesystem;
using quorv_test::TempDir;

// A command with no printed lines after it is a claim too: it must print nothing.
struct Step
{
    std::string command;
    std::vector<std::string> printed;
};

// The steps of one block run in order in the same folder, so a later command can use what an
// earlier one wrote. Nothing carries over to the next block.
struct Transcript
{
    std::string where; // "docs/cli.md:54"
    std::vector<Step> steps;
};

// Goes through the text once, with `inside` telling whether a block is open. In a block, a line
// starting with "$ " opens a new step and other lines, blank ones included, are added to the last
// step's output. Lines before the first command are dropped.
std::vector<Transcript> transcripts_of(const std::string& path, const std::string& name)
{
    std::vector<Transcript> found;
    std::istringstream text(quorv_test::read_file(path));
    std::string line;
    bool inside = false;
    for (int number = 1; std::getline(text, line); ++number)
    {
        // The whole line must match: an indented fence, or one with a trailing space, opens no
        // block and its commands are not run.
        if (!inside && line == "```console")
        {
            inside = true;
            found.push_back({name + ":" + std::to_string(number), {}});
        }
        else if (inside && line == "```")
            inside = false;
        else if (inside && line.rfind("$ ", 0) == 0)
            found.back().steps.push_back({line.substr(2), {}});
        else if (inside && !found.back().steps.empty())
            found.back().steps.back().printed.push_back(line);
    }
    return found;
}

// `expected` with each "..." standing for any text.
bool matches(const std::string& actual, const std::string& expected)
{
    // Cuts `expected` at each "...": "wrote .../x.vn3 (... bytes)" gives "wrote ", "/x.vn3 (" and
    // " bytes)". A "..." at either end gives an empty part there, which fits any text.
    std::vector<std::string> parts;
    for (size_t from = 0;;)
    {
        const size_t dots = expected.find("...", from);
        parts.push_back(expected.substr(from, dots == std::string::npos ? std::string::npos : dots - from));
        if (dots == std::string::npos)
            break;
        from = dots + 3;
    }
    if (parts.size() == 1)
        return actual == expected;
    // The first and last parts are tied to the ends of the line. The size is checked before the
    // subtraction, which would wrap round for a line shorter than the last part.
    if (actual.compare(0, parts.front().size(), parts.front()) != 0 || actual.size() < parts.back().size() ||
        actual.compare(actual.size() - parts.back().size(), std::string::npos, parts.back()) != 0)
        return false;
    size_t at = parts.front().size();
    for (size_t i = 1; i + 1 < parts.size(); ++i)
    {
        // Taking the leftmost place for each middle part leaves the most room for those after it,
        // so no other placement has to be tried.
        at = actual.find(parts[i], at);
        if (at == std::string::npos)
            return false;
        at += parts[i].size();
    }
    // The last part may not overlap what is already used: "ab...ba" does not match "aba", since 2
    // + 2 is more than 3.
    return at + parts.back().size() <= actual.size();
}

std::vector<std::string> run_in(const std::string& folder, const std::string& command)
{
    // The braces put the whole command, pipes and lists included, under one redirection, so both
    // streams arrive as one text. A command ending in a # comment would swallow the closing brace.
    // A QUORV_MODULE from the caller's environment must not decide the result.
    const std::string shell = "cd '" + folder + "' && PATH='" + QUORV_BIN_DIR +
                              "':\"$PATH\" && unset QUORV_MODULE && { " + command + "; } 2>&1";
    std::vector<std::string> lines;
    std::FILE* pipe = popen(shell.c_str(), "r");
    if (!pipe)
        return lines;
    std::string output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    // The exit status is not kept: a transcript is judged by its lines alone.
    pclose(pipe);
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

TEST(CliDocs, TheDocumentsCommandExamplesPrintWhatTheySay)
{
    std::vector<Transcript> all;
    const fs::path source = QUORV_SOURCE_DIR;
    // Looks at docs itself, not its subfolders, and in no fixed order, so no block may rely on
    // another having run.
    for (const auto& entry : fs::directory_iterator(source / "docs"))
        if (entry.path().extension() == ".md")
            for (Transcript& t :
                 transcripts_of(entry.path().string(), "docs/" + entry.path().filename().string()))
                all.push_back(std::move(t));
    for (Transcript& t : transcripts_of((source / "README.md").string(), "README.md"))
        all.push_back(std::move(t));
    // Without this, a change in how the fences are written would leave nothing to run and the test
    // would still pass.
    ASSERT_FALSE(all.empty()) << "no ```console block in the documents";

    for (const Transcript& transcript : all)
    {
        SCOPED_TRACE(transcript.where);
        TempDir folder;
        // A link, not a copy: a command that writes under examples/ writes into the source tree.
        fs::create_directory_symlink(source / "examples", folder.file("examples"));
        for (const Step& step : transcript.steps)
        {
            const std::vector<std::string> printed = run_in(folder.path(), step.command);
            std::string shown;
            for (const std::string& line : printed)
                shown += line + "\n";
            // Guards the indexing below and ends the whole test on a mismatch. It also means that
            // "..." stands for text within one line, never for several lines.
            ASSERT_EQ(printed.size(), step.printed.size()) << "$ " << step.command << "\n" << shown;
            for (size_t i = 0; i < printed.size(); ++i)
                EXPECT_TRUE(matches(printed[i], step.printed[i]))
                    << "$ " << step.command << "\nprinted:  " << printed[i]
                    << "\ndocument: " << step.printed[i];
        }
    }
}

} // namespace
