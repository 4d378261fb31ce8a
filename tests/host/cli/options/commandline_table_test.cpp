// The command line's answers as a table (commandlines.txt): for each command line, good and
// bad, the exit status and the first line of standard error. The table was recorded on the
// build before the option table replaced the hand-written parser, so any change in what a user
// is told shows up here, case by case.
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

using quorv_test::run_quorv;
using quorv_test::RunOptions;
using quorv_test::TempDir;

struct Case
{
    std::string line; // the words as written in the table
    std::vector<std::string> words;
    int status = 0;
    std::string first_error_line;
};

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

std::vector<Case> table_cases()
{
    std::ifstream table(QUORV_CLI_TABLE);
    std::vector<Case> cases;
    std::string line;
    while (std::getline(table, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t bar = line.find(" | ");
        const size_t second_bar = line.find(" |", bar + 3);
        if (bar == std::string::npos || second_bar == std::string::npos)
        {
            ADD_FAILURE() << "commandlines.txt: not WORDS | STATUS | ERROR: " << line;
            continue;
        }
        Case c;
        c.line = line.substr(0, bar);
        if (c.line != "(none)")
        {
            std::istringstream words(c.line);
            for (std::string word; words >> word;)
                c.words.push_back(word);
        }
        c.status = std::stoi(line.substr(bar + 3, second_bar - bar - 3));
        c.first_error_line = trimmed(line.substr(second_bar + 2));
        cases.push_back(c);
    }
    return cases;
}

TEST(CommandLineTable, EveryCaseGivesTheRecordedStatusAndFirstErrorLine)
{
    const std::vector<Case> cases = table_cases();
    ASSERT_FALSE(cases.empty()) << "no cases read from " << QUORV_CLI_TABLE;

    TempDir dir;
    for (const auto& entry : std::filesystem::directory_iterator(QUORV_CLI_SCENES))
        std::filesystem::copy_file(entry.path(), dir.file(entry.path().filename().string()));
    RunOptions options;
    options.cwd = dir.path();
    options.environment = {"QUORV_MODULE="};

    for (const Case& c : cases)
    {
        const auto run = run_quorv(c.words, options);
        const std::string first_line = run.err.substr(0, run.err.find('\n'));
        EXPECT_EQ(run.status, c.status) << "quorv " << c.line << "\n" << run.err;
        EXPECT_EQ(first_line, c.first_error_line) << "quorv " << c.line;
    }
    // No case writes: a good command line in the table only lists, describes or helps.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, size_t(std::distance(std::filesystem::directory_iterator(QUORV_CLI_SCENES),
                                          std::filesystem::directory_iterator())));
}

} // namespace
