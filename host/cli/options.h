#pragma once
// The conventions every command's options share, as Unix tools have them: short aliases
// (-h, -V, -q, -v, -o, -d, -j), a single-valued option given once (a second one is a mistake,
// not "the last one wins": in a build script the two usually come from two places), and "--"
// ending the options so that a file name may begin with "-".
#include <map>
#include <string>

// The name an option is handled under: the long form of a short alias ("-v" gives
// "--verbose"), "--output" for -o and demo's --out; any other name unchanged.
std::string canonical_option(const std::string& name);

// Notes the single-valued options of one command line as they come.
class SingleValued
{
public:
    // Throws CommandError(exit_usage) when `name` (as canonical_option gives it) was already
    // given: "-o: given twice (a.vn3, then b.vn3); give it once".
    void note(const std::string& name, const std::string& value);

private:
    std::map<std::string, std::string> seen_; // canonical name -> the value first given
};
