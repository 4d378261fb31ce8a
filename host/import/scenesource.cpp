#include "host/import/scenesource.h"

#include "host/import/present/importscene.h"
#include "host/import/present/skeletons.h"
#include "host/import/present/weldrecord.h"

SceneSource::SceneSource(const std::string& path, const ImportOptions& options) : path_(path)
{
    if (is_json_scene_file(path))
    {
        json_scene_ = load_scene(path, ImportOptions{}).scene;
        return;
    }
    description_ = std::make_shared<source::Description>(read_scene_description(path, options.reader_limits));
    skeletons_ = skeleton_names(*description_, options);
}

SceneSource::SceneSource(const std::string& path, source::Description description, const ImportOptions& options)
    : path_(path), description_(std::make_shared<source::Description>(std::move(description)))
{
    skeletons_ = skeleton_names(*description_, options);
}

LoadedScene SceneSource::present(const ImportOptions& options)
{
    LoadedScene loaded;
    if (description_)
    {
        loaded.scene = present_scene(*description_, options, loaded.report);
        if (loaded.report.source && !loaded.report.source->description)
            loaded.report.source->description = description_;
    }
    else if (json_scene_)
        loaded.scene = std::move(json_scene_);
    else
        loaded.scene = load_scene(path_, ImportOptions{}).scene;
    return loaded;
}

std::vector<std::string> SceneSource::inputs() const
{
    std::vector<std::string> files{path_};
    if (description_)
        files.insert(files.end(), description_->inputs.begin(), description_->inputs.end());
    return files;
}
