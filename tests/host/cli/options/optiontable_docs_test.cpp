// The option table against what tells the user about options: each command's --help, the man
// page and docs/cli.md name every option the table gives the command, so none can drift.
#include "host/cli/options/optiontable.h"
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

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
                {
                    EXPECT_EQ(find_option(row.short_name, command), &row) << word << " " << row.short_name;
                }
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
            {
                EXPECT_TRUE(names(help.out, row.name))
                    << "quorv help " << word << " does not name " << row.name;
            }
    }
}

TEST(OptionTable, EveryCommandsHelpNamesOnlyOptionsItTakes)
{
    // An option word: after a space, a bracket or a bar ("q and -q" in diff's help is no option).
    const std::regex option_word("(^|[ \\[|])(--?[a-zA-Z][a-zA-Z-]*)");
    for (const auto& [word, command] : commands)
    {
        const std::string help =
            run_quorv(*word ? std::vector<std::string>{"help", word} : std::vector<std::string>{"--help"})
                .out;
        for (std::sregex_iterator at(help.begin(), help.end(), option_word), end; at != end; ++at)
        {
            // The top level's text lists each command with its chief options.
            const bool taken = *word ? find_option((*at)[2], command) != nullptr
                                     : std::any_of(std::begin(commands), std::end(commands),
                                                   [&](const auto& c)
                                                   { return find_option((*at)[2], c.second) != nullptr; });
            // diff's help says "q and -q are the same rotation": a quaternion, not --quiet.
            const bool quaternion = std::string(word) == "diff" && (*at)[2] == "-q";
            EXPECT_TRUE(taken || quaternion)
                << "quorv help " << word << " names " << (*at)[2] << ", which the table does not give it";
        }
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
        {
            EXPECT_TRUE(names(man, std::string("quorv ") + word))
                << "docs/quorv.1 does not name quorv " << word;
        }
}

// The part of docs/cli.md about one command: from its heading to the next heading of the same
// level or above.
std::string section_of(const std::string& document, const std::string& heading)
{
    const size_t level = heading.find(' '); // 2 for "## ", 3 for "### "
    std::istringstream lines(document);
    std::string section, line;
    bool inside = false;
    while (std::getline(lines, line))
    {
        const size_t hashes = line.find_first_not_of('#');
        const bool heading_line = hashes > 0 && hashes != std::string::npos && line[hashes] == ' ';
        if (inside && heading_line && hashes <= level)
            break;
        if (line == heading)
            inside = true;
        if (inside)
            section += line + "\n";
    }
    return section;
}

TEST(OptionTable, EachCommandsSectionOfTheCommandLineDocumentNamesItsOptions)
{
    const std::string cli = read_file(std::string(QUORV_SOURCE_DIR) + "/docs/cli.md");
    const std::pair<const char*, Command> sections[] = {
        {"## `quorv export`", Command::export_scene}, {"## `quorv info`", Command::info},
        {"## `quorv demo`", Command::demo},           {"### `quorv inspect`", Command::inspect},
        {"### `quorv check`", Command::check},        {"### `quorv diff`", Command::diff},
        {"### `quorv preview`", Command::preview},    {"## `quorv --version`", Command::version},
    };
    for (const auto& [heading, command] : sections)
    {
        const std::string section = section_of(cli, heading);
        ASSERT_FALSE(section.empty()) << "docs/cli.md has no section " << heading;
        for (const OptionRow& row : option_table())
            if ((row.commands & on(command)) && std::string(row.name) != "--help")
            {
                EXPECT_TRUE(names(section, row.name))
                    << "docs/cli.md, " << heading << ", does not name " << row.name;
            }
    }
}

} // namespace
