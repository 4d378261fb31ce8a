/*
 * Empties the C++ streams before stdio, which may buffer their output, then calls _exit.
 */
#include "platform/process.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace platform
{

void exit_process_now(int code)
{
    std::cout.flush();
    std::clog.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    _exit(code);
}

} // namespace platform
