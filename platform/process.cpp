#include "platform/process.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace platform
{

void exit_process(int code)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    _exit(code);
}

} // namespace platform
