/*
 * Holds one read description and makes scenes from it. The constructors read or take the
 * description and reshape it, present() builds a scene from the result, and release() drops both.
 * A null description_ is what sends present() down the JSON path, where the loaded scene itself is
 * given away.
 */
#include "host/import/scenesource.h"

#include "host/import/present/importscene.h"
#include "host/import/present/skeletons.h"
#include "host/import/present/skinreach.h"
#include "host/import/present/weldrecord.h"

namespace
{

// Whether two presentations ask the reshaping steps for the same (presented_description reads
// these and no other option).
bool same_reshaping(const ImportOptions& a, const ImportOptions& b)
{
    // An option presented_description starts to read must be added here too, or present() would go
    // on using a result made for the old value. A change of options.skeleton alone reshapes
    // nothing.
    return a.mesh_patterns == b.mesh_patterns && a.props == b.props && a.units == b.units &&
           a.metres_per_output_unit == b.metres_per_output_unit && a.length_scale == b.length_scale &&
           a.join_nested_skins == b.join_nested_skins;
}

} // namespace

SceneSource::SceneSource(const std::string& path, const ImportOptions& options,
                         const std::function<void()>& while_reading)
    : path_(path)
{
    if (is_json_scene_file(path))
    {
        json_scene_ = load_scene(path, ImportOptions{}).scene;
        return;
    }
    description_ = std::make_shared<source::Description>(
        read_scene_description(path, options.reader_limits, while_reading));
    reshape(options);
}

SceneSource::SceneSource(const std::string& path, source::Description description, const ImportOptions& options)
    : path_(path), description_(std::make_shared<source::Description>(std::move(description)))
{
    reshape(options);
}

void SceneSource::reshape(const ImportOptions& options)
{
    reshaped_options_ = options;
    // A new memo, not a cleared one: reach measured on the earlier meshes does not hold for the
    // new ones, and earlier holders keep theirs.
    reach_memo_ = std::make_shared<SkinReachMemo>();
    reshaped_.notes.clear();
    reshaped_.description = presented_description(*description_, options, reshaped_.notes);
    // Where the steps made no description of their own, the one read stands in.
    skeletons_ = skeleton_names(reshaped_.description ? *reshaped_.description : *description_,
                                options.join_nested_skins);
}

LoadedScene SceneSource::present(const ImportOptions& options)
{
    LoadedScene loaded;
    if (description_)
    {
        if (!same_reshaping(options, reshaped_options_))
            reshape(options);
        ImportOptions presented = options;
        presented.reach_memo = reach_memo_;
        loaded.scene = present_scene(*description_, reshaped_, presented, loaded.report);
        // The report takes a share, so its source outlives release().
        if (loaded.report.source && !loaded.report.source->description)
            loaded.report.source->description = description_;
    }
    else if (json_scene_)
        loaded.scene = std::move(json_scene_);
    else
        loaded.scene = load_scene(path_, ImportOptions{}).scene;
    return loaded;
}

void SceneSource::release()
{
    // Copied before the reset, for inputs() to answer from afterwards; a second call finds null
    // and keeps the copy.
    if (description_)
        read_inputs_ = description_->inputs;
    description_.reset();
    reshaped_ = {};
}

std::vector<std::string> SceneSource::inputs() const
{
    std::vector<std::string> files{path_};
    const std::vector<std::string>& read = description_ ? description_->inputs : read_inputs_;
    files.insert(files.end(), read.begin(), read.end());
    return files;
}
