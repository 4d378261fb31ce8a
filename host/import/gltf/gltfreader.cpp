/*
 * Reads a whole glTF document into a source::Description, either from a path or from bytes already
 * in memory. Both ways meet in read_bytes, which splits a GLB into its JSON and binary chunks or
 * takes the bytes as JSON directly. The JSON is then parsed, its version and required extensions
 * are checked, and the part readers run in an order set by what each needs from the one before.
 * From a path, the name and the first bytes are checked before the file is read whole.
 */
#include "host/import/gltf/gltfreader.h"

#include "host/import/description/inputfile.h"

#include "host/import/gltf/glbcontainer.h"
#include "host/import/gltf/gltfanimations.h"
#include "host/import/gltf/gltffile.h"
#include "host/import/gltf/gltfmeshes.h"
#include "host/import/gltf/gltfskins.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gltf
{
namespace
{

// Ignores case in the text only, so the suffix must be passed in lower case: "A.GLTF" ends with
// ".gltf".
bool ends_with(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    if (text.size() < length)
        return false;
    // The cast matters because tolower is undefined for negative values, which a plain char of a
    // non-ASCII name can have.
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - length + i])) != suffix[i])
            return false;
    return true;
}

// Extensions a file may require that change nothing this reader keeps, or that it decodes.
bool extension_understood(std::string_view name)
{
    // Entries are compared as prefixes, which lets the last one cover a family:
    // "KHR_materials_unlit" matches "KHR_materials_".
    static const std::string_view kUnderstood[] = {
        "KHR_mesh_quantization", "KHR_texture_transform", "EXT_meshopt_compression", "KHR_texture_basisu",
        "EXT_texture_webp",      "KHR_lights_punctual",   "KHR_materials_"};
    for (std::string_view known : kUnderstood)
        if (name.substr(0, known.size()) == known)
            return true;
    return false;
}

// Runs before anything else is read, so an unsupported file fails with its real reason and not
// with a later error about some missing part.
void check_asset_and_extensions(const Source& source, Object root)
{
    const std::optional<Object> asset = object_member(source, root, "asset", "");
    if (!asset)
        source.fail("not a glTF document (no asset)");
    const std::string_view version = string_or(source, *asset, "version", "", "asset");
    // An absent version reads as empty text and is refused like "1.0", while "2.0" passes.
    if (version.substr(0, 2) != "2.")
        source.fail("glTF version '" + std::string(version) + "' is not supported (only 2.x)");
    // Only required extensions can refuse a file; ones merely listed as used are not looked at
    // here.
    for (std::string_view name : string_array(source, root, "extensionsRequired", ""))
    {
        // Tested ahead of the general check only to give a clearer message, since the list of
        // understood extensions would refuse it as well.
        if (name == "KHR_draco_mesh_compression")
            source.fail("meshes compressed with Draco (KHR_draco_mesh_compression) are not supported");
        if (!extension_understood(name))
            source.fail("requires the extension '" + std::string(name) +
                        "', which this reader does not support");
    }
}

source::Description read_document(const Source& source, Object root, Bytes bin, const std::string& folder)
{
    check_asset_and_extensions(source, root);
    source::Description description;
    description.path = source.path;
    description.format = source::Format::gltf;
    description.up = source::Up::y;
    description.metres_per_unit = 1; // glTF's unit is the metre by definition
    description.unit_declared = true;
    description.bind_shape = source::BindShape::as_stored;
    // The same text as the note for camera nodes, so a file with both gets it once.
    if (member(root, "cameras"))
        add_note(description, "cameras ignored");

    GltfBinary binary(source, root, bin, folder);
    GltfAccessors accessors(source, root, binary);
    // Meshes come first because read_nodes checks mesh indices against their number.
    description.meshes = read_meshes(source, root, accessors, description);
    // Nodes need the number of skins and skins need the node map. Counting the JSON entries here
    // breaks that circle, so read_nodes can run before read_skins.
    const size_t skin_count = object_array(source, root, "skins", "").size();
    const NodeMap nodes = read_nodes(source, root, description.meshes.size(), skin_count, description);
    description.skins = read_skins(source, root, accessors, nodes);
    // Needs the meshes, nodes and skins to be in the description already.
    check_skinned_meshes(source, description);
    description.clips = read_clips(source, root, accessors, nodes, description);
    // Asked for last, after the meshes, skins and clips have been read through the accessors.
    description.inputs = binary.files_read();
    return description;
}

// JSON text with SIMDJSON_PADDING readable bytes after it (padded) or not (then copied once).
source::Description parse(const Source& source, const unsigned char* json, size_t size, bool padded,
                          Bytes bin, const std::string& folder)
{
    // The parser owns the memory behind the document, so everything must be read out of it before
    // this function returns.
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    // The third argument tells simdjson to make its own padded copy. The parser may read past the
    // end of the text, so padded may be true only if those extra bytes really belong to the
    // buffer.
    const simdjson::error_code error =
        parser.parse(reinterpret_cast<const char*>(json), size, !padded).get(document);
    if (error != simdjson::SUCCESS)
        source.fail(std::string("not valid JSON (") + simdjson::error_message(error) + ")");
    Object root;
    if (document.get_object().get(root) != simdjson::SUCCESS)
        source.fail("not a glTF document (its JSON is not an object)");
    return read_document(source, root, bin, folder);
}

constexpr const char* glb_named_gltf_note =
    "named .gltf, but its first bytes are a binary glTF (GLB) container's: read as GLB";

// The container's magic, "glTF", opens every GLB; a JSON document cannot start with it.
bool opens_with_glb_magic(const unsigned char* bytes, size_t size)
{
    // The size is tested first so that a shorter buffer is not read past its end.
    return size >= 4 && std::memcmp(bytes, "glTF", 4) == 0;
}

// A GLB named .gltf is read as what its first bytes say it is, and the report says so.
source::Description read_bytes(const Source& source, const unsigned char* bytes, size_t size, bool padded,
                               const std::string& folder)
{
    source.take_in(size);
    const bool named_glb = ends_with(source.path, ".glb");
    // A file named .glb goes to split_glb whatever its first bytes are. Under any other name the
    // magic decides.
    if (!named_glb && !opens_with_glb_magic(bytes, size))
        return parse(source, bytes, size, padded, Bytes{}, folder);
    const GlbChunks chunks = split_glb(source, Bytes{bytes, size});
    // The JSON chunk is followed by binary data, not padding: it is copied (it is small).
    source::Description description =
        parse(source, chunks.json.data, chunks.json.size, false, chunks.bin, folder);
    // Put in front of the notes gathered while reading, so it is the first one reported.
    if (!named_glb)
        description.notes.insert(description.notes.begin(), glb_named_gltf_note);
    return description;
}

// The folder as an absolute path with symbolic links resolved. "models/a.gltf" gives the real path
// of "models", "a.gltf" that of the current folder, and "/a.gltf" gives "/".
std::string real_folder_of(const Source& source, const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    // realpath needs room for PATH_MAX bytes when it is handed a buffer.
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr)
        source.fail("its folder cannot be resolved");
    return resolved;
}

} // namespace

source::Description read_gltf_bytes(const unsigned char* bytes, size_t size, const std::string& path,
                                    const std::string& folder, uint64_t max_bytes)
{
    const Source source{path, max_bytes};
    // Nothing is promised about the bytes after the caller's buffer, so padded is false. The
    // folder is passed on as given, without being resolved, and the name's ending is not required
    // to be a glTF one.
    return read_bytes(source, bytes, size, false, folder);
}

} // namespace gltf

namespace
{

// A file that cannot be glTF is refused from its first bytes, before a gigabyte of something
// else is read whole: a .glb must open with its container's header, a .gltf with a JSON object.
void check_leading_bytes(const gltf::Source& source, const std::string& path)
{
    const InputFile file(path);
    if (!file.valid())
        source.fail(file.why());
    // A small file may give fewer bytes than asked for, so the checks below go by the length
    // received.
    const std::string leading = file.leading_bytes(kLeadingBytes);
    const auto* head = reinterpret_cast<const unsigned char*>(leading.data());
    const ssize_t got = ssize_t(leading.size());
    if (gltf::ends_with(path, ".glb") || gltf::opens_with_glb_magic(head, size_t(got)))
    {
        // The file's full size is passed along because only its first bytes are at hand here.
        gltf::check_glb_header(source, head, size_t(got), uint64_t(file.size()));
        return;
    }
    // Skips a UTF-8 byte order mark and then JSON white space, so a mark followed by a line break
    // and "{" is accepted.
    size_t at =
        got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF ? 3 : 0; // a byte order mark
    while (at < size_t(got) && (head[at] == ' ' || head[at] == '\t' || head[at] == '\n' || head[at] == '\r'))
        ++at;
    // If the leading bytes hold nothing but white space, or nothing at all, the question is left
    // to the JSON parser.
    if (at < size_t(got) && head[at] != '{')
        source.fail(
            "not valid JSON: a glTF document is a JSON object, and this file does not begin with one");
}

} // namespace

source::Description read_gltf(const std::string& path, uint64_t max_input_bytes)
{
    const gltf::Source source{path, max_input_bytes};
    // Goes by the name alone, so a wrong ending is refused before the file is opened.
    if (!gltf::ends_with(path, ".gltf") && !gltf::ends_with(path, ".glb"))
        source.fail("not a glTF file (the name must end in .gltf or .glb)");
    check_leading_bytes(source, path);
    // Asks for SIMDJSON_PADDING extra bytes behind the content, which is what allows padded to be
    // true in the call below and spares a .gltf a second copy. The two must be changed together.
    const gltf::FileBytes file = gltf::read_whole_file(source, path, "", simdjson::SIMDJSON_PADDING);
    return gltf::read_bytes(source, file.data.get(), file.size, true, gltf::real_folder_of(source, path));
}
