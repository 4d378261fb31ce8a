#pragma once
// Module resources. A module's resources (its string table, version resource and dialog
// templates) are compiled into it as data and registered here when the module is attached,
// keyed by the handle the host's loader returned for it; the platform keeps its own copy, so
// nothing points into the module after it is gone.
#include "platform/api.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform
{

using ModuleHandle = void*;

struct StringResource
{
    unsigned id;
    const char* text;
};

struct VersionString
{
    const char* key; // "FileDescription", "InternalName", ...
    const char* value;
};

enum : unsigned
{
    vft_app = 1,
    vft_dll = 2,
};

struct VersionResource
{
    std::uint16_t file_version[4]; // major, minor, build, revision
    std::uint16_t product_version[4];
    unsigned file_type; // vft_dll
    unsigned language;  // 0x0409
    unsigned code_page; // 0x04B0
    const VersionString* strings;
    unsigned string_count;
};

// The kinds of control a dialog template holds.
enum class ControlKind
{
    push_button,
    default_push_button,
    check_box,         // the dialog procedure ticks it
    auto_check_box,    // a click ticks or clears it
    radio_button,      // the dialog procedure ticks it
    auto_radio_button, // a click ticks it and clears the other radio buttons of its group
    group_box,
    static_text,
};

// Style bits of a control in a template (this layer's own values).
namespace cs
{
enum : unsigned
{
    tabstop = 0x1,
    group = 0x2,    // starts a group: radio buttons up to the next group start belong together
    disabled = 0x4, // shown greyed: cannot be clicked
    hidden = 0x8,   // not shown: cannot be clicked
};
} // namespace cs

// Style bits of a dialog frame.
namespace ds
{
enum : unsigned
{
    modal_frame = 0x1,
    caption = 0x2,
    system_menu = 0x4,
};
} // namespace ds

inline constexpr int id_static = -1; // the id of controls that have none

struct ControlTemplate
{
    int id;
    ControlKind kind;
    const char* text;
    int x, y, width, height; // dialog units
    unsigned style;          // cs:: bits
};

struct DialogTemplate
{
    int id;
    const char* caption;
    unsigned style; // ds:: bits
    int x, y, width, height;
    const char* font;
    unsigned font_points;
    const ControlTemplate* controls;
    unsigned control_count;
};

struct ModuleResources
{
    const StringResource* strings;
    unsigned string_count;
    const VersionResource* version; // may be null
    const DialogTemplate* dialogs;
    unsigned dialog_count;
};

// Registers (or replaces) the resources of a module; false for a null handle.
PLATFORM_API bool register_module_resources(ModuleHandle module, const ModuleResources& resources);
PLATFORM_API void unregister_module_resources(ModuleHandle module);

// Copies string `id` of the module's table into `buffer`: at most room - 1 characters and a
// zero. Returns the characters copied; 0 when the module or the string is unknown (or the
// string is empty), with buffer[0] = 0 when room allows.
PLATFORM_API int load_string(ModuleHandle module, unsigned id, char* buffer, int room);

// The module's version resource as registered.
struct ModuleVersion
{
    std::uint16_t file_version[4] = {};
    std::uint16_t product_version[4] = {};
    unsigned file_type = 0;
    unsigned language = 0;
    unsigned code_page = 0;
    std::vector<std::pair<std::string, std::string>> strings;

    // The value of a version string, or null when the resource has none by that name.
    const char* value(const char* key) const
    {
        for (const auto& entry : strings)
            if (key && entry.first == key)
                return entry.second.c_str();
        return nullptr;
    }
};

// Null when the module is unknown or registered no version resource; valid until the module's
// resources are registered again or unregistered.
PLATFORM_API const ModuleVersion* module_version(ModuleHandle module);

// A dialog template as registered (its texts owned here).
struct DialogControlData
{
    int id = id_static;
    ControlKind kind = ControlKind::static_text;
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;
    unsigned style = 0;
};

struct DialogData
{
    int id = 0;
    std::string caption;
    unsigned style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string font;
    unsigned font_points = 0;
    std::vector<DialogControlData> controls;
};

// Null when the module or the template is unknown; valid as module_version's result is.
PLATFORM_API const DialogData* find_dialog_template(ModuleHandle module, int template_id);

} // namespace platform
