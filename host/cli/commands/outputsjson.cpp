/*
 * Builds the JSON list of a run's outputs and inputs; ordered_json keeps the keys in the order
 * they are assigned here.
 */
#include "host/cli/commands/outputsjson.h"

#include "host/tools/reportformat.h"

namespace
{

using json = nlohmann::ordered_json;

// An absent name is written as null, so a reader need not treat an empty string as a special case.
json text_or_null(const std::string& text)
{
    return text.empty() ? json(nullptr) : json(text);
}

} // namespace

std::string outputs_json(const Settings& settings, const std::vector<ListedOutput>& outputs,
                         const std::vector<std::string>& inputs)
{
    json report;
    report["schema"] = "quorv-outputs/1";
    report["scene"] = settings.scene;
    report["asset"] = text_or_null(settings.asset);
    // Made an array at once: a default json value is null, and an empty list must come out as [].
    json files = json::array();
    for (const ListedOutput& output : outputs)
        files.push_back({{"file", output.file},
                         {"type", output.type},
                         {"skeleton", text_or_null(output.skeleton)},
                         {"clip", text_or_null(output.clip)}});
    report["outputs"] = files;
    report["inputs"] = inputs;
    return json_text(report);
}
