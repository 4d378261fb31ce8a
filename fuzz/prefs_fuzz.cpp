// Reads and writes preferences over any bytes as the settings file.
// Run: scripts/fuzz.sh 60, or build/fuzz/bin/fuzz_prefs -max_total_time=60 fuzz/seeds/prefs
#include "basic/prefs.h"
#include "basic/str.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace
{

// The settings file lives in the current directory: work in a directory of our own.
bool enter_scratch_directory()
{
    std::error_code error;
    std::filesystem::path dir = std::filesystem::temp_directory_path(error) / "quorv-fuzz-prefs";
    std::filesystem::create_directories(dir, error);
    std::filesystem::current_path(dir, error);
    return !error;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static bool ready = enter_scratch_directory();
    if (!ready)
        return 0;
    std::FILE* file = std::fopen("zanthor.ini", "wb");
    if (!file)
        return 0;
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);

    String name = pref_string(String("Name"), String("default"), false, false);
    int level = pref_int(String("Dialog Error Level (0 - 3)"), 3, false, false);
    // Writing keeps the rest of the file, and a string written reads back unless the file's
    // settings format hides strings.
    bool written = set_pref_int(String("Bits"), level, true);
    String bits = pref_string(String("Bits"), String(), true, false);
    if (written && pref_int(String("Prefs Format"), 0, false, false) == 0 && bits.length() < 8)
        __builtin_trap();
    (void)name;
    return 0;
}
