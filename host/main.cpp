// quorv: the host program. It loads the exporter module and feeds it scenes.
#include <cstdio>
#include <cstring>

namespace
{

void print_usage(std::FILE* out)
{
    std::fprintf(out, "usage: quorv <command> [options]\n"
                      "\n"
                      "commands:\n"
                      "  demo        export the sample character shipped with quorv\n"
                      "  --version   print the version\n"
                      "  --help      print this text\n");
}

} // namespace

// Only argv[1] selects the command, by exact match, and later arguments are ignored; each branch
// returns its own exit code.
int main(int argc, char** argv)
{
    // The count is tested first because argv[1] is null when no command is given, and strcmp must
    // not receive null. A bare "quorv" prints the same text as --help but exits 1, not 0.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0)
    {
        print_usage(stdout);
        return argc < 2 ? 1 : 0;
    }
    if (std::strcmp(argv[1], "--version") == 0)
    {
        std::printf("quorv %s\n", QUORV_VERSION);
        return 0;
    }
    if (std::strcmp(argv[1], "demo") == 0)
    {
        std::printf("quorv %s: the foundation is built; the exporter is not yet.\n", QUORV_VERSION);
        return 0;
    }
    std::fprintf(stderr, "quorv: error: unknown command '%s' (see quorv --help)\n", argv[1]);
    return 1;
}
