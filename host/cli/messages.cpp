#include "host/cli/messages.h"

#include <cstdio>

namespace
{

void print(const char* kind, const std::string& message)
{
    std::fflush(stdout); // what was said before comes first when both streams share a terminal
    std::fprintf(stderr, "quorv: %s: %s\n", kind, message.c_str());
}

} // namespace

void print_error(const std::string& message)
{
    print("error", message);
}

void print_warning(const std::string& message)
{
    print("warning", message);
}

void print_note(const std::string& message)
{
    print("note", message);
}
