/*
 * Measures how deeply a file's nodes are nested and throws when that passes kMaxHierarchyDepth.
 * For COLLADA it maps the file and scans the tags once, keeping a running depth and the place of
 * the deepest node, whose name goes into the message. For FBX both come from
 * fbx::read_model_depth.
 */
#include "host/import/assimp/sourcedepth.h"

#include "host/import/description/hierarchydepth.h"
#include "host/import/description/inputfile.h"
#include "host/import/description/sceneerror.h"
#include "host/import/fbx/fbxfacts.h"

#include <string_view>
#include <sys/mman.h>

namespace
{

bool ends_name(char c)
{
    // Without this test "<nodes>" would be counted as a "<node>" element.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/';
}

// The value of `attribute` in the tag starting at `tag` ("" when it has none).
std::string attribute_of(std::string_view tag, const char* attribute)
{
    // The leading space keeps "id" from matching the end of "sid".
    const std::string key = std::string(" ") + attribute + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string_view::npos)
        return "";
    const size_t begin = at + key.size();
    const size_t end = tag.find('"', begin);
    return std::string(tag.substr(begin, end == std::string_view::npos ? 0 : end - begin));
}

void check_collada_depth(const std::string& path)
{
    const InputFile file(path);
    if (!file.valid() || file.size() == 0)
        return;
    const size_t size = size_t(file.size());
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.descriptor(), 0);
    if (mapped == MAP_FAILED)
        return;
    const std::string_view text(static_cast<const char*>(mapped), size);
    size_t depth = 0, deepest = 0, deepest_at = 0;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1))
    {
        const std::string_view rest = text.substr(at);
        if (rest.compare(0, 4, "<!--") == 0)
        {
            const size_t end = text.find("-->", at + 4);
            if (end == std::string_view::npos)
                break;
            // This is the comment's final '>', so the search resumes behind it and tags inside the
            // comment are not counted.
            at = end + 2;
        }
        else if (rest.size() > 5 && rest.compare(0, 5, "<node") == 0 && ends_name(rest[5]))
        {
            const size_t close = text.find('>', at);
            if (close == std::string_view::npos)
                break;
            // Only an opening tag with a matching end raises the depth.
            // "<node><node/><node></node></node>" reaches 2, reported as 3 with the visual scene.
            // The strict comparison keeps the first node at the deepest level.
            if (text[close - 1] != '/' && ++depth > deepest)
                deepest = depth, deepest_at = at;
            at = close;
        }
        else if (rest.size() > 6 && rest.compare(0, 6, "</node") == 0 && ends_name(rest[6]) && depth > 0)
            --depth;
    }
    std::string name;
    if (deepest + 1 > kMaxHierarchyDepth)
    {
        // The tag points into the mapping, so the name is copied out before munmap, and the throw
        // waits until after it.
        const std::string_view tag = text.substr(deepest_at, text.find('>', deepest_at) - deepest_at);
        name = attribute_of(tag, "name");
        if (name.empty())
            name = attribute_of(tag, "id");
    }
    ::munmap(mapped, size);
    if (deepest + 1 > kMaxHierarchyDepth)
        throw SceneError(hierarchy_depth_message(path, deepest + 1, name));
}

} // namespace

void check_source_depth(const std::string& path, bool fbx)
{
    if (!fbx)
        return check_collada_depth(path);
    fbx::ModelDepth found;
    try
    {
        found = fbx::read_model_depth(path);
    }
    catch (const SceneError&)
    {
        return; // records we cannot read: Assimp says what it makes of them
    }
    if (found.depth > kMaxHierarchyDepth)
        throw SceneError(hierarchy_depth_message(path, found.depth, found.deepest));
}
