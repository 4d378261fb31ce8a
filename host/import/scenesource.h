#pragma once
// A scene file read once and presented as often as an export asks: once per skeleton, for a
// file pair holds one skeleton (skeletons.h). Reading is the costly part (and for FBX and
// COLLADA a child process), so the description is kept and each presentation starts from it.
#include "host/import/description/description.h"
#include "host/import/reshape/presenteddescription.h"
#include "host/import/sceneloader.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SceneSource
{
public:
    // Reads the file (FBX and COLLADA in a supervised child with options.reader_limits), and
    // counts the skeletons as `options` present the scene (the meshes --mesh chose, rigid
    // parts and props bound). Throws SceneError as load_scene does, and for a --mesh pattern
    // that matches nothing. `while_reading` is done while a supervised child reads the file
    // (read_scene_description); a file read in this process does not do it.
    SceneSource(const std::string& path, const ImportOptions& options,
                const std::function<void()>& while_reading = {});
    // A description made already (a motion on another file's skeleton, motiongraft.h),
    // presented as a read one would be; `path` heads the inputs, then description.inputs.
    SceneSource(const std::string& path, source::Description description, const ImportOptions& options);

    // The root joint's name of every skeleton, in order; empty for a JSON scene, which is
    // taken as written (one file pair), and for a scene without a skinned mesh.
    const std::vector<std::string>& skeletons() const { return skeletons_; }
    // Every file the read took in: the scene first, then the files it names.
    std::vector<std::string> inputs() const;

    // The scene as load_scene presents it, with options.skeleton choosing whose meshes are
    // skinned. The reshaping steps (presenteddescription.h) ran once, when the file was read,
    // and run again only for options that ask them for something else. A JSON scene is read again for each
    // presentation after the first (it is small and its scene is handed over). Throws SceneError.
    LoadedScene present(const ImportOptions& options);

    // The file's description; null for a JSON scene, and after release().
    const source::Description* description() const { return description_.get(); }

    // The last presentation was made: the description and what the steps made of it are freed
    // (a report that keeps the source keeps its own share), so that the export reuses their
    // memory rather than the kernel's fresh pages. skeletons() and inputs() still answer;
    // present() may not be called again.
    void release();

private:
    // Runs the reshaping steps on the description and counts the skeletons of what they made.
    void reshape(const ImportOptions& options);

    std::string path_;
    // Null for a JSON scene; shared with the reports that keep the source (weldrecord.h).
    std::shared_ptr<source::Description> description_;
    Reshaped reshaped_;              // what the steps made of description_
    ImportOptions reshaped_options_; // the options they ran with
    // The skins' reach for the key reduction, measured once for what the steps made.
    std::shared_ptr<SkinReachMemo> reach_memo_;
    std::unique_ptr<Scene> json_scene_;
    std::vector<std::string> skeletons_;
    std::vector<std::string> read_inputs_; // the description's inputs, kept by release()
};
