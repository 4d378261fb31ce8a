#include "host/cli/commands/versioncommand.h"

#include "host/cli/module/pluginloader.h"

#include <cstdio>

int run_version_command(const Settings& settings)
{
    std::printf("quorv %s\n", QUORV_VERSION);
    std::fflush(stdout);
    // A module that cannot be loaded is an error after quorv's own line: the version of the
    // program is still worth having.
    PluginModule module(module_path(settings.module));
    const ModuleDescription d = module.describe();
    std::string extensions;
    for (const std::string& ext : d.extensions)
        extensions += (extensions.empty() ? "." : ", .") + ext;
    std::printf("module %s\n", d.path.c_str());
    std::printf("  %s%s%s\n", d.lib_description.c_str(), d.file_version.empty() ? "" : ", file version ",
                d.file_version.c_str());
    std::printf("  class %s (%s), version %u\n", d.class_name.c_str(), d.category.c_str(), d.version);
    std::printf("  %s\n", d.short_desc.c_str());
    std::printf("  %s\n", d.long_desc.c_str());
    std::printf("  writes %s\n", extensions.c_str());
    return 0;
}
