#pragma once
// The conventions every command's options share, as Unix tools have them: short aliases
// (-h, -V, -q, -v, -o, -d, -j; optiontable.cpp names them), a single-valued option given once
// (a second one is a mistake, not "the last one wins": in a build script the two usually come
// from two places), and "--" ending the options so that a file name may begin with "-".
#include <map>
#include <string>

// Notes the single-valued options of one command line as they come.
class SingleValued
{
public:
    // Throws CommandError(exit_usage) when the option of long name `option` was already given,
    // under `name` (the word as given) or another of its names: "-o: given twice (a.vn3, then
    // b.vn3); give it once".
    void note(const std::string& option, const std::string& name, const std::string& value);

private:
    std::map<std::string, std::string> seen_; // long name -> the value first given
};
