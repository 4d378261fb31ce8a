#pragma once
// Loads the exporter module the way the modelling host does: dlopen, the plug-in protocol's
// version check before anything else, the loader's entry point ("attach"), the class count
// and descriptor 0; the exporter is created through the descriptor and destroyed by
// the module's own (virtual) destructor; "detach" and dlclose when the module goes.
#include "hostsdk/plugin.h"

#include <memory>
#include <string>
#include <vector>

// The plug-in interface version this host speaks (host release 4).
inline constexpr unsigned int host_lib_version = 0x0FA00800u;

// What the module says about itself, copied out of its shared resource-string buffer.
struct ModuleDescription
{
    std::string path;
    std::string lib_description; // LibDescription
    std::string file_version;    // the version resource's "FileVersion"; empty when it has none
    std::string class_name;      // the descriptor's ClassName
    std::string category;        // and Category
    std::string short_desc;      // the exporter's ShortDesc, LongDesc, Version and extensions
    std::string long_desc;
    unsigned int version = 0;
    std::vector<std::string> extensions;
};

// Destroys an exporter through its virtual destructor, which is the module's code.
struct ExporterDeleter
{
    void operator()(SceneExport* exporter) const { delete exporter; }
};
using ExporterPtr = std::unique_ptr<SceneExport, ExporterDeleter>;

class PluginModule
{
public:
    // Loads and attaches the module and checks it. Throws CommandError(exit_module) naming the
    // file: missing, not loadable, an entry point missing, another interface version, no class,
    // or a class that is not a scene exporter. Nothing stays loaded after a failure.
    explicit PluginModule(const std::string& path);
    // Detaches and unloads. Every exporter must be gone by then.
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    const std::string& path() const { return path_; }
    // The handle the loader returned, which is also the module's resource key.
    void* handle() const { return handle_; }
    ClassDesc& descriptor() const { return *descriptor_; }

    // A new exporter from the descriptor. Throws CommandError(exit_module) when none comes back.
    ExporterPtr create_exporter() const;
    // Creates an exporter for its descriptive operations and destroys it again.
    ModuleDescription describe() const;

private:
    void unload();

    std::string path_;
    void* handle_ = nullptr;
    int (*entry_point_)(void*, unsigned int, void*) = nullptr;
    ClassDesc* descriptor_ = nullptr;
    bool attached_ = false;
};

// The module quorv loads: `option` when given, else $QUORV_MODULE when set, else
// QuorvExport.dle in the folder of the quorv executable itself, or, where there is none (an
// installed quorv), in ../lib/quorv/ from that folder.
std::string module_path(const std::string& option);
