/*
 * Starts quorv info once for each pair with the address space capped, then compares the exit
 * status and the complete error text, so one extra word there fails the case.
 */
#include "limitedinfo.h"

#include "runquorv.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace cli_test
{

void expect_info_refused_in_256_mib(const std::vector<std::pair<std::string, std::string>>& cases)
{
    for (const auto& [path, message] : cases)
    {
        quorv_test::RunOptions limited;
        limited.address_space_limit = uint64_t(256) << 20;
        const auto run = quorv_test::run_quorv({"info", path}, limited);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(run.err, "quorv: error: " + path + ": " + message + "\n");
    }
}

} // namespace cli_test
