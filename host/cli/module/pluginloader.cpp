#include "host/cli/module/pluginloader.h"

#include "host/import/description/companionfile.h"

#include "host/cli/exitcodes.h"
#include "platform/resources.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

namespace
{

// The loader's reasons for calling the entry point, with the system's values.
constexpr unsigned int process_detach = 0;
constexpr unsigned int process_attach = 1;

using EntryPoint = int (*)(void*, unsigned int, void*);
using LibDescriptionFn = const char* (*)();
using LibNumberClassesFn = int (*)();
using LibClassDescFn = ClassDesc* (*)(int);
using LibVersionFn = unsigned int (*)();

// The module's strings come back in one shared buffer, overwritten by the next call: each
// is copied before anything else is asked.
std::string copied(const char* text)
{
    return text ? std::string(text) : std::string();
}

std::string hex(unsigned int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

} // namespace

PluginModule::PluginModule(const std::string& path) : path_(path)
{
    auto fail = [&](const std::string& what)
    {
        unload();
        return CommandError(exit_module, path_ + ": " + what);
    };

    std::error_code error;
    if (!std::filesystem::exists(path_, error))
        throw fail("no such file (the exporter module; --module or QUORV_MODULE names another)");

    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
    {
        const char* reason = dlerror();
        throw fail(std::string("cannot be loaded: ") + (reason ? reason : "unknown reason"));
    }

    auto symbol = [&](const char* name)
    {
        dlerror();
        void* address = dlsym(handle_, name);
        if (!address)
            throw fail(std::string("not an exporter module: it has no entry point ") + name);
        return address;
    };
    // Every entry point is looked up before any is called: a module missing one is refused
    // untouched.
    entry_point_ = reinterpret_cast<EntryPoint>(symbol("DllMain"));
    auto lib_version = reinterpret_cast<LibVersionFn>(symbol("LibVersion"));
    auto lib_number_classes = reinterpret_cast<LibNumberClassesFn>(symbol("LibNumberClasses"));
    auto lib_class_desc = reinterpret_cast<LibClassDescFn>(symbol("LibClassDesc"));
    symbol("LibDescription");

    // The version comes first: a module built for another protocol is not even attached.
    const unsigned int version = lib_version();
    if (version != host_lib_version)
        throw fail("plug-in interface version " + hex(version) + " is not this host's " +
                   hex(host_lib_version));

    // The system's loader calls the entry point as part of loading; this host does it once
    // the module is known to speak its protocol, with the handle dlopen gave.
    entry_point_(handle_, process_attach, nullptr);
    attached_ = true;
    if (lib_number_classes() < 1)
        throw fail("the module publishes no class");
    descriptor_ = lib_class_desc(0);
    if (!descriptor_)
        throw fail("the module gives no descriptor for its class 0");
    if (descriptor_->SuperClassID() != SCENE_EXPORT_CLASS_ID)
        throw fail("class 0 is not a scene exporter (super class " + hex(descriptor_->SuperClassID()) + ")");
}

PluginModule::~PluginModule()
{
    unload();
}

void PluginModule::unload()
{
    descriptor_ = nullptr;
    if (attached_)
        entry_point_(handle_, process_detach, nullptr);
    attached_ = false;
    if (handle_)
        dlclose(handle_);
    handle_ = nullptr;
}

ExporterPtr PluginModule::create_exporter() const
{
    auto* exporter = static_cast<SceneExport*>(descriptor_->Create(0));
    if (!exporter)
        throw CommandError(exit_module, path_ + ": the descriptor created no exporter");
    return ExporterPtr(exporter);
}

ModuleDescription PluginModule::describe() const
{
    ModuleDescription d;
    d.path = path_;
    auto lib_description = reinterpret_cast<LibDescriptionFn>(dlsym(handle_, "LibDescription"));
    d.lib_description = copied(lib_description());
    if (const platform::ModuleVersion* version = platform::module_version(handle_))
        d.file_version = copied(version->value("FileVersion"));
    d.class_name = copied(descriptor_->ClassName());
    d.category = copied(descriptor_->Category());

    ExporterPtr exporter = create_exporter();
    d.short_desc = copied(exporter->ShortDesc());
    d.long_desc = copied(exporter->LongDesc());
    d.version = exporter->Version();
    const int count = exporter->ExtCount();
    for (int n = 0; n < count; ++n)
        d.extensions.push_back(copied(exporter->Ext(n)));
    return d;
}

std::string module_path(const std::string& option)
{
    if (!option.empty())
        return option;
    if (const char* variable = std::getenv("QUORV_MODULE"); variable && *variable)
        return variable;
    return companion_file_path("QuorvExport.dle");
}
