// The option table against what tells the user about options: each command's --help, the man
// page and docs/cli.md name every option the table gives the command, so none can drift.
#include "host/cli/options/optiontable.h"
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace
{

using quorv_test::read_file;
using quorv_test::run_quorv;

const std::pair<const char*, Command> commands[] = {
    {"", Command::help},     {"export", Command::export_scene}, {"info", Command::info},
    {"demo", Command::demo}, {"inspect", Command::inspect},     {"check", Command::check},
    {"diff", Command::diff}, {"preview", Command::preview},
};

// `name` as a word of `text`: not the start of a longer option ("--mesh" in "--meshes").
bool names(const std::string& text, const std::string& name)
{
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
    {
        const size_t end = at + name.size();
        if (end == text.size() || !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-'))
            return true;
    }
    return false;
}

std::string man_form(const std::string& name)
{
    return std::regex_replace(name, std::regex("-"), "\\-");
}

TEST(OptionTable, RowsAreSortedByNameAndEachCommandHasANameOnce)
{
    const auto& rows = option_table();
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                               [](const OptionRow& a, const OptionRow& b)
                               { return std::string(a.name) < b.name; }));
    for (const auto& [word, command] : commands)
        for (const OptionRow& row : rows)
            if (row.commands & on(command))
            {
                EXPECT_EQ(find_option(row.name, command), &row) << word << " " << row.name;
                if (*row.short_name)
                    EXPECT_EQ(find_option(row.short_name, command), &row) << word << " " << row.short_name;
            }
}

TEST(OptionTable, EveryCommandsHelpNamesEachOfItsOptions)
{
    for (const auto& [word, command] : commands)
    {
        const auto help =
            run_quorv(*word ? std::vector<std::string>{"help", word} : std::vector<std::string>{"--help"});
        ASSERT_EQ(help.status, 0) << word;
        for (const OptionRow& row : option_table())
            if ((row.commands & on(command)) && std::string(row.name) != "--help")
                EXPECT_TRUE(names(help.out, row.name))
                    << "quorv help " << word << " does not name " << row.name;
    }
}

TEST(OptionTable, TheManPageAndTheCommandLineDocumentNameEveryOption)
{
    const std::string man = read_file(std::string(QUORV_SOURCE_DIR) + "/docs/quorv.1");
    const std::string cli = read_file(std::string(QUORV_SOURCE_DIR) + "/docs/cli.md");
    ASSERT_FALSE(man.empty());
    ASSERT_FALSE(cli.empty());
    for (const OptionRow& row : option_table())
    {
        EXPECT_TRUE(names(man, man_form(row.name))) << "docs/quorv.1 does not name " << row.name;
        EXPECT_TRUE(names(cli, "`" + std::string(row.name))) << "docs/cli.md does not name " << row.name;
    }
    for (const auto& [word, command] : commands)
        if (*word)
            EXPECT_TRUE(names(man, std::string("quorv ") + word))
                << "docs/quorv.1 does not name quorv " << word;
}

} // namespace
