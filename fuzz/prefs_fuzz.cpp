// Reads and writes preferences over any bytes as the settings file, kept in memory.
// Run: scripts/fuzz.sh 60, or build/fuzz/bin/fuzz_prefs -max_total_time=60 fuzz/seeds/prefs
#include "basic/prefs.h"
#include "basic/str.h"
#include "platform/profilefile.h"

#include <cstdint>
#include <map>
#include <string>

namespace
{

// The settings files as the profile functions see them, without a disk: a run costs what
// the parser and the writer cost, not a file system's opens and renames.
class MemoryStore : public platform::ProfileStore
{
public:
    bool read(const std::string& path, std::string& bytes) override
    {
        auto found = files.find(path);
        if (found == files.end())
            return false;
        bytes = found->second;
        return true;
    }
    bool write(const std::string& path, const std::string& bytes) override
    {
        files[path] = bytes;
        return true;
    }
    std::map<std::string, std::string> files;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static MemoryStore store;
    platform::set_profile_store(&store);
    store.files.clear();
    store.files["./zanthor.ini"] = std::string(reinterpret_cast<const char*>(bytes), size);

    String name = pref_string(String("Name"), String("default"), false, false);
    int level = pref_int(String("Dialog Error Level (0 - 3)"), 3, false, false);
    // Writing keeps the rest of the file, and a string written reads back unless the file's
    // settings format hides strings.
    bool written = set_pref_int(String("Bits"), level, true);
    String bits = pref_string(String("Bits"), String(), true, false);
    if (written && pref_int(String("Prefs Format"), 0, false, false) == 0 && bits.length() < 8)
        __builtin_trap();
    (void)name;
    if (store.files.size() != 1)
        __builtin_trap(); // every read and write must reach the one settings file
    return 0;
}
