#pragma once
// `quorv info` run under an address space of 256 MiB, where a scene read whole (or a count made
// room for before it was checked) would fail some other way: a refusal seen there came before
// the reading.
#include <string>
#include <utility>
#include <vector>

namespace cli_test
{

// Each (scene, message) refused with exit status 2 and the one line "quorv: error: SCENE: MESSAGE".
void expect_info_refused_in_256_mib(const std::vector<std::pair<std::string, std::string>>& cases);

} // namespace cli_test
