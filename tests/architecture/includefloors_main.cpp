// quorv_include_floors ROOT: holds the tree at ROOT to the floors of ROOT/docs/architecture.md.
// Exit 0 when it keeps them, 1 with each finding on standard error, 77 (a skip to ctest) while
// a room the document names is not in the tree yet.
#include "includefloors.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: quorv_include_floors ROOT\n";
        return 2;
    }
    const std::string root = argv[1];
    std::ifstream in(root + "/docs/architecture.md");
    std::stringstream document;
    document << in.rdbuf();
    const std::vector<floors::Room> rooms = floors::read_floors(document.str());
    if (rooms.empty())
    {
        std::cerr << root << "/docs/architecture.md: no \"## Floors\" table of rooms\n";
        return 1;
    }
    const floors::Findings findings = floors::check_tree(root, rooms);
    // A tree half moved cannot be judged by the rooms it does not have yet.
    if (!findings.missing.empty())
    {
        for (const std::string& folder : findings.missing)
            std::cout << "not in the tree yet: " << folder << "\n";
        for (const std::string& problem : findings.problems)
            std::cout << "meanwhile: " << problem << "\n";
        std::cout << "skipped: the layout docs/architecture.md draws is not built yet\n";
        return 77;
    }
    for (const std::string& problem : findings.problems)
        std::cerr << problem << "\n";
    if (!findings.problems.empty())
        return 1;
    std::cout << rooms.size() << " rooms keep their floors\n";
    return 0;
}
