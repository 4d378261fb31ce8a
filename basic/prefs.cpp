/*
 * Reads and writes settings in one section of an ini file, passing integers through text. Each
 * read or write runs inside with_state, which supplies the shared state or a temporary one, and
 * sets the location before touching the file. No setting is cached between calls: the file holds
 * the values, so both kinds of state give the same answers.
 */
#include "basic/prefs.h"

namespace
{

// The process-wide object and the scratch text that integer values pass through.
struct PrefsState : Allocated
{
    Prefs prefs;
    String scratch;
};

constinit PrefsState* g_state = nullptr;

// Runs `operation` on the process-wide state, or on a state of its own before start-up and
// after shut-down, so a setting can be read at any time.
template <typename Operation> auto with_state(Operation operation)
{
    // The result is returned by value, since the local state below is gone once this function
    // returns. An operation must not return a pointer into its state.
    if (g_state)
        return operation(*g_state);
    PrefsState local;
    return operation(local);
}

bool write_setting(Prefs& prefs, const String& key, const String& value)
{
    return value.write_profile(prefs.section, key, prefs.file);
}

// The bits of `value` from bit 31 down; the zeros above the highest set bit are left out,
// down to the 8 digits of the low byte.
void base2_text(String& text, int value)
{
    // Unsigned, so that testing bit 31 is well defined for negative values. 5 has no bit above 7
    // and gives "00000101", 256 starts at bit 8 and gives "100000000", and -1 gives 32 ones.
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    int top = 7;
    for (int bit = 31; bit > 7; --bit)
        if (bits & (std::uint32_t{1} << bit))
        {
            top = bit;
            break;
        }
    text.clear();
    for (int bit = top; bit >= 0; --bit)
        text.append((bits & (std::uint32_t{1} << bit)) ? '1' : '0');
}

} // namespace

void Prefs::set_location()
{
    file.assign_constant(".\\zanthor.ini");
    section.assign_constant("ZANTHOR");
    format = understood_format;
}

String pref_string(const String& key, const String& default_value, bool write_back, bool default_only)
{
    return with_state(
        [&](PrefsState& state)
        {
            Prefs& prefs = state.prefs;
            prefs.set_location();
            String value(default_value);
            if (!default_only)
            {
                String stored_format;
                // A section without this key reads as "0", which is the understood format, so a
                // file that never stored a format is still used.
                stored_format.read_profile(prefs.section, String::constant("Prefs Format"),
                                           String::constant("0"), prefs.file);
                if (stored_format.to_int(0) == prefs.format)
                    value.read_profile(prefs.section, key, default_value, prefs.file);
            }
            if (write_back)
                write_setting(prefs, key, value);
            return value;
        });
}

int pref_int(const String& key, int default_value, bool write_back, bool default_only)
{
    return with_state(
        [&](PrefsState& state)
        {
            Prefs& prefs = state.prefs;
            prefs.set_location();
            String& text = state.scratch;
            text.assign(default_value);
            if (!default_only)
            {
                // The default needs its own copy, because text is also where the result of the
                // read goes.
                String default_text(text);
                text.read_profile(prefs.section, key, default_text, prefs.file);
            }
            if (write_back)
                write_setting(prefs, key, text);
            return text.to_int(0);
        });
}

bool set_pref_string(const String& key, const String& value)
{
    return with_state(
        [&](PrefsState& state)
        {
            state.prefs.set_location();
            return write_setting(state.prefs, key, value);
        });
}

bool set_pref_int(const String& key, int value, bool base2)
{
    return with_state(
        [&](PrefsState& state)
        {
            state.prefs.set_location();
            String& text = state.scratch;
            if (base2)
                base2_text(text, value);
            else
                text.assign(value);
            return write_setting(state.prefs, key, text);
        });
}

Prefs* prefs_object()
{
    return g_state ? &g_state->prefs : nullptr;
}

void create_prefs_object()
{
    if (!g_state)
        g_state = new PrefsState;
}

void destroy_prefs_object()
{
    PrefsState* state = g_state;
    // Cleared before the delete, so a setting used from then on gets a temporary state instead of
    // the one being destroyed.
    g_state = nullptr;
    delete state;
}
