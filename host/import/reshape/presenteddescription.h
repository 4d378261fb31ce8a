#pragma once
// Every reshaping step a presentation asks for, in their order: the meshes --mesh chose,
// lengths in the output unit, rigid parts and props bound to skins of their own.
#include "host/import/description/description.h"
#include "host/import/description/importoptions.h"

#include <memory>
#include <string>
#include <vector>

// The description as presented; null where the description is presented as read. What was
// done goes into `notes`. Throws SceneError for a --mesh pattern that matches nothing.
std::shared_ptr<source::Description> presented_description(const source::Description& description,
                                                           const ImportOptions& options,
                                                           std::vector<std::string>& notes);

// What the steps made of one description: kept by a source that is presented more than once,
// so that the steps run once.
struct Reshaped
{
    std::shared_ptr<source::Description> description; // null: the description as read
    std::vector<std::string> notes;                   // what the steps did, for the report
};
