/*
 * Keeps a process-wide table of the strings, version data and dialog templates that each module
 * registers, and answers lookups by module handle. Registration copies the caller's tables into
 * owned strings and vectors, with null texts stored as empty ones. The lookups share
 * find_module(), which sets the last error for an unknown handle. load_string() copies text out,
 * while the version and dialog lookups return pointers into the table, which hold only until that
 * module is registered again or unregistered.
 */
#include "platform/resources.h"

#include "platform/lasterror.h"

#include <cstring>
#include <map>

namespace platform
{

namespace
{

struct ModuleData
{
    std::map<unsigned, std::string> strings;
    bool has_version = false;
    ModuleVersion version;
    std::vector<DialogData> dialogs;
};

std::map<ModuleHandle, ModuleData>& registry()
{
    static std::map<ModuleHandle, ModuleData> modules;
    return modules;
}

// The map's nodes stay in place, so registering other modules does not move the entry returned
// here.
const ModuleData* find_module(ModuleHandle module)
{
    auto found = registry().find(module);
    if (found == registry().end())
    {
        set_last_error(error_invalid_handle);
        return nullptr;
    }
    return &found->second;
}

const char* or_empty(const char* text)
{
    return text ? text : "";
}

} // namespace

bool register_module_resources(ModuleHandle module, const ModuleResources& resources)
{
    if (!module)
        return false;
    ModuleData data;
    // When an id occurs twice, the later text replaces the earlier one.
    for (unsigned i = 0; resources.strings && i < resources.string_count; ++i)
        data.strings[resources.strings[i].id] = or_empty(resources.strings[i].text);
    if (const VersionResource* version = resources.version)
    {
        data.has_version = true;
        std::memcpy(data.version.file_version, version->file_version, sizeof version->file_version);
        std::memcpy(data.version.product_version, version->product_version, sizeof version->product_version);
        data.version.file_type = version->file_type;
        data.version.language = version->language;
        data.version.code_page = version->code_page;
        for (unsigned i = 0; version->strings && i < version->string_count; ++i)
            data.version.strings.emplace_back(or_empty(version->strings[i].key),
                                              or_empty(version->strings[i].value));
    }
    for (unsigned d = 0; resources.dialogs && d < resources.dialog_count; ++d)
    {
        const DialogTemplate& source = resources.dialogs[d];
        DialogData dialog;
        dialog.id = source.id;
        dialog.caption = or_empty(source.caption);
        dialog.style = source.style;
        dialog.x = source.x;
        dialog.y = source.y;
        dialog.width = source.width;
        dialog.height = source.height;
        dialog.font = or_empty(source.font);
        dialog.font_points = source.font_points;
        for (unsigned c = 0; source.controls && c < source.control_count; ++c)
        {
            const ControlTemplate& control = source.controls[c];
            dialog.controls.push_back(DialogControlData{control.id, control.kind, or_empty(control.text),
                                                        control.x, control.y, control.width, control.height,
                                                        control.style});
        }
        data.dialogs.push_back(std::move(dialog));
    }
    // The entry is built in full before it is stored, and it replaces an earlier registration
    // whole: nothing of the old strings or dialogs is merged in.
    registry()[module] = std::move(data);
    return true;
}

void unregister_module_resources(ModuleHandle module)
{
    registry().erase(module);
}

int load_string(ModuleHandle module, unsigned id, char* buffer, int room)
{
    // Emptied before any lookup, so the buffer holds a terminated string on failure too.
    if (buffer && room > 0)
        buffer[0] = '\0';
    const ModuleData* data = find_module(module);
    if (!data)
        return 0;
    auto found = data->strings.find(id);
    // An empty text counts as a missing one, so a null text registered for an id is reported as
    // not found.
    if (found == data->strings.end() || found->second.empty())
    {
        set_last_error(error_resource_name_not_found);
        return 0;
    }
    if (!buffer || room <= 0)
        return 0;
    size_t count = found->second.size();
    // With room for 5, a text of 10 characters is cut to 4 and a zero, and 4 is returned. The
    // check above keeps room - 1 from going negative before the cast.
    if (count > static_cast<size_t>(room - 1))
        count = static_cast<size_t>(room - 1);
    std::memcpy(buffer, found->second.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

const ModuleVersion* module_version(ModuleHandle module)
{
    const ModuleData* data = find_module(module);
    // A known module without version data gives null and leaves the last error untouched, unlike
    // an unknown handle.
    if (!data || !data->has_version)
        return nullptr;
    return &data->version;
}

const DialogData* find_dialog_template(ModuleHandle module, int template_id)
{
    const ModuleData* data = find_module(module);
    if (!data)
        return nullptr;
    // Dialogs are searched in the order registered, so the first of two with the same id is found.
    for (const DialogData& dialog : data->dialogs)
        if (dialog.id == template_id)
            return &dialog;
    set_last_error(error_resource_name_not_found);
    return nullptr;
}

} // namespace platform
