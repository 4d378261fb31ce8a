#include "host/import/reshape/presenteddescription.h"

#include "host/import/reshape/importunits.h"
#include "host/import/reshape/meshselect.h"
#include "host/import/reshape/props.h"
#include "host/import/reshape/rigidscene.h"
#include "host/import/reshape/sceneroot.h"

std::shared_ptr<source::Description> presented_description(const source::Description& description,
                                                           const ImportOptions& options,
                                                           std::vector<std::string>& notes)
{
    const double factor = output_length_factor(description, options);
    const bool select = !options.mesh_patterns.empty();
    const bool rigid = is_rigid_scene(description);
    if (factor == 1.0 && !select && !rigid && !(options.props && has_props(description)) &&
        !needs_scene_root(description))
        return nullptr;
    // Props and rigid parts are presented through skins of their own (props.h, rigidscene.h),
    // made on the same copy: the file's description stays as read, for the next presentation.
    auto presented = std::make_shared<source::Description>(description);
    if (select)
        select_meshes(*presented, options.mesh_patterns);
    if (factor != 1.0)
        scale_lengths(*presented, factor);
    join_skin_trees(*presented, notes);
    if (is_rigid_scene(*presented))
        bind_rigid_parts(*presented, notes);
    if (options.props && has_props(*presented))
        bind_props(*presented, notes);
    return presented;
}
