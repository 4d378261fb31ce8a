#pragma once
// Preferences: named string and integer settings in section "ZANTHOR" of ".\zanthor.ini" in
// the current directory, read with a default and optionally written back.
//
// Stored strings carry a settings format: when the section's "Prefs Format" is not the one
// this program understands (0), every string setting reads as its default. Integer settings
// are read whatever the format, in any notation `String::to_int` knows ("0x10", "0b101",
// "0d12", or decimal).
//
// The file name and section are the program's own; no outside input chooses them.
#include "basic/alloc.h"
#include "basic/str.h"

#include <cstdint>

class Prefs : public Allocated
{
public:
    static constexpr std::int32_t understood_format = 0;

    // Points the object at ".\zanthor.ini", section "ZANTHOR", format 0; every operation
    // below does this first.
    void set_location();

    String file;
    String section;
    std::int32_t format = understood_format;
};

// The setting `key`: the default when `default_only` is set or the stored settings have
// another format, otherwise the stored text (or the default when it is missing). With
// `write_back` the value is then stored under `key`.
String pref_string(const String& key, const String& default_value, bool write_back, bool default_only);

// The setting `key` read as an integer, the default when `default_only` is set or the key
// is missing; with `write_back` the text read (or the default's) is stored under `key`.
int pref_int(const String& key, int default_value, bool write_back, bool default_only);

// Stores `value` under `key`. Returns false when the file cannot be written.
bool set_pref_string(const String& key, const String& value);

// Stores `value` under `key` in decimal, or with `base2` as its bits from bit 31 down, without
// the zeros above the highest set bit but never fewer than 8 digits (5 gives "00000101").
// Returns false when the file cannot be written.
bool set_pref_int(const String& key, int value, bool base2);

// The process-wide preferences object, null outside the start-up and shut-down of the module.
// The operations above work without it too (on an object of their own).
Prefs* prefs_object();
void create_prefs_object();
void destroy_prefs_object();
