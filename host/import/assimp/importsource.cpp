/*
 * Judges a scene file before Assimp opens it and, for glTF, collects how each animation channel is
 * interpolated. The extension alone picks the format, and FBX and COLLADA are done once the file
 * is known to be a regular one. A glTF goes on through container, JSON, URI and document checks,
 * each relying on those before it, so their order must stay. The curves come last, read through
 * the same GltfBuffers the document check was given.
 */
#include "host/import/assimp/importsource.h"

#include "host/import/assimp/gltfbuffers.h"
#include "host/import/assimp/gltfcheck.h"
#include "host/import/description/sceneerror.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace
{

std::string lower_extension(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 may be. "Hero.GLB" gives ".glb".
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

std::string read_whole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SceneError(path + ": cannot be opened");
    std::ostringstream bytes;
    // An empty file sets the fail bit on bytes, not on in, so it comes back as an empty string and
    // is refused later, by the header check or the JSON parser.
    bytes << in.rdbuf();
    if (in.bad())
        throw SceneError(path + ": cannot be read");
    return bytes.str();
}

// The caller must have made sure that at + 4 lies within bytes. Building the value byte by byte
// gives the same result whatever the host's byte order: 02 00 00 00 is 2.
uint32_t le32(const std::string& bytes, size_t at)
{
    unsigned char b[4];
    std::memcpy(b, bytes.data() + at, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The JSON chunk of a binary glTF, after checking that the header and the chunk lengths
// agree with the file's size.
std::string glb_json(const std::string& path, const std::string& bytes)
{
    // 20 bytes are the 12-byte header plus the first chunk's 8-byte header, so the reads below,
    // and glb_bin's read at byte 12, stay inside the string.
    if (bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0)
        throw SceneError(path + ": not a binary glTF file (no glTF header)");
    const uint32_t version = le32(bytes, 4);
    if (version != 2)
        throw SceneError(path + ": binary glTF version " + std::to_string(version) + " (only 2 is read)");
    const uint32_t length = le32(bytes, 8);
    if (length != bytes.size())
        throw SceneError(path + ": truncated or padded: the header says " + std::to_string(length) +
                         " bytes, the file has " + std::to_string(bytes.size()));
    size_t at = 12;
    std::string document;
    while (at < bytes.size())
    {
        // The loop condition keeps at below the size, so this subtraction cannot wrap, and passing
        // this test makes the further "- 8" below valid too.
        if (bytes.size() - at < 8)
            throw SceneError(path + ": a chunk header is cut off at byte " + std::to_string(at));
        const uint32_t chunk_length = le32(bytes, at);
        const uint32_t type = le32(bytes, at + 4);
        // Comparing against what is left avoids adding to an unchecked length. In a 100-byte file
        // the first chunk, at byte 12, may hold at most 80 bytes.
        if (chunk_length > bytes.size() - at - 8)
            throw SceneError(path + ": a chunk of " + std::to_string(chunk_length) + " bytes at byte " +
                             std::to_string(at) + " runs past the end of the file");
        if (at == 12)
        {
            if (type != 0x4E4F534Au) // "JSON"
                throw SceneError(path + ": the first chunk is not the JSON chunk");
            document = bytes.substr(at + 8, chunk_length);
        }
        // Even an empty chunk moves at forward by 8, so the loop ends. The checks above keep at
        // from passing the file's end.
        at += 8 + size_t(chunk_length);
    }
    return document;
}

// The BIN chunk of a binary glTF whose chunks glb_json checked ("" when it has none).
std::string glb_bin(const std::string& bytes)
{
    // This is where the second chunk starts: a JSON chunk of 40 bytes puts it at 12 + 8 + 40 = 60.
    // Without a second chunk it equals the file's size, and the next test returns the empty
    // string.
    const size_t at = 12 + 8 + size_t(le32(bytes, 12));
    if (at + 8 > bytes.size() || le32(bytes, at + 4) != 0x004E4942u) // "BIN\0"
        return std::string();
    // The length is used unchecked because glb_json has already walked over this chunk; call that
    // first.
    return bytes.substr(at + 8, le32(bytes, at));
}

// A URI with a scheme ("file:", "http:", ...) other than an embedded "data:" one.
bool has_scheme(const std::string& uri)
{
    const size_t colon = uri.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    // Only letters, digits, '+', '-' and '.' may stand before the colon, so "maps/a:b.png" has no
    // scheme, while "C:/a.png" counts as having one and is refused.
    for (size_t i = 0; i < colon; ++i)
        if (!std::isalnum((unsigned char)uri[i]) && uri[i] != '+' && uri[i] != '-' && uri[i] != '.')
            return false;
    return true;
}

void check_uris(const std::string& path, const json& document, const char* list, const char* what,
                bool must_exist)
{
    if (!document.contains(list) || !document[list].is_array())
        return;
    const std::string folder = fs::path(path).parent_path().string();
    for (const json& entry : document[list])
    {
        // An entry without a URI refers to no external file, so there is nothing to look up.
        if (!entry.is_object() || !entry.contains("uri") || !entry["uri"].is_string())
            continue;
        const std::string uri = entry["uri"].get<std::string>();
        if (uri.rfind("data:", 0) == 0)
            continue;
        // The folder and existence tests judge the decoded name, the one used on disk, while the
        // messages quote the URI as the file spells it.
        const std::string file = decode_uri(uri);
        if (has_scheme(file) || !lies_in_folder(folder, file))
            throw SceneError(path + ": " + what + " '" + uri +
                             "' lies outside the scene's folder (external files are read only from there)");
        // The folder is empty when path is a bare file name, and "." then stands for the current
        // directory.
        if (must_exist && !fs::is_regular_file(fs::path(folder.empty() ? "." : folder) / file))
            throw SceneError(path + ": " + what + " '" + uri + "' is missing");
    }
}

// The name Assimp gives a glTF node: its own, or "nodes[i]" when it has none.
std::string gltf_node_name(const json& nodes, size_t i)
{
    const json& n = nodes[i];
    if (n.is_object() && n.contains("name") && n["name"].is_string() && !n["name"].get<std::string>().empty())
        return n["name"].get<std::string>();
    return "nodes[" + std::to_string(i) + "]";
}

// Channels that lack a field or name a node or sampler out of range are passed over without a
// message. The caller must handle json::exception and discard what was filled in so far.
void read_interpolations(const json& document, GltfBuffers& buffers, SourceFacts& facts)
{
    if (!document.contains("animations") || !document["animations"].is_array())
        return;
    const json* nodes =
        document.contains("nodes") && document["nodes"].is_array() ? &document["nodes"] : nullptr;
    unsigned index = 0;
    for (const json& animation : document["animations"])
    {
        // The index advances before any skip, so it remains the animation's place in the document:
        // if animation 0 is skipped, the next is still 1.
        const unsigned a = index++;
        if (!animation.is_object() || !animation.contains("channels") || !animation.contains("samplers"))
            continue;
        const json& samplers = animation["samplers"];
        for (const json& channel : animation["channels"])
        {
            if (!channel.is_object() || !channel.contains("target") || !channel.contains("sampler"))
                continue;
            const json& target = channel["target"];
            // Requiring unsigned numbers keeps negative and fractional indices from being
            // converted to size_t below.
            if (!target.is_object() || !target.contains("node") || !target.contains("path") ||
                !target["node"].is_number_unsigned() || !target["path"].is_string() ||
                !channel["sampler"].is_number_unsigned())
                continue;
            const size_t node = target["node"].get<size_t>();
            const size_t sampler = channel["sampler"].get<size_t>();
            if (!nodes || node >= nodes->size() || !samplers.is_array() || sampler >= samplers.size())
                continue;
            const std::string name = gltf_node_name(*nodes, node);
            const json& s = samplers[sampler];
            const std::string kind =
                s.is_object() && s.contains("interpolation") && s["interpolation"].is_string()
                    ? s["interpolation"].get<std::string>()
                    : std::string("LINEAR");
            const std::string path = target["path"].get<std::string>();
            facts.interpolation[{a, name, path}] = kind;
            // The kind is already recorded here, so a CUBICSPLINE channel whose curve cannot be
            // read has an entry in interpolation but none in cubic.
            if (kind != "CUBICSPLINE" || !s.contains("input") || !s.contains("output") ||
                !s["input"].is_number_unsigned() || !s["output"].is_number_unsigned())
                continue;
            CubicCurve curve;
            curve.width = path == "rotation" ? 4 : 3;
            size_t keys = 0;
            size_t values = 0;
            // Each key needs an in-tangent, a value and an out-tangent, so 5 keys need 15 output
            // elements. Equal neighbouring times pass the order test; falling ones do not.
            if (buffers.floats(s["input"].get<size_t>(), 1, curve.times, keys) &&
                buffers.floats(s["output"].get<size_t>(), size_t(curve.width), curve.data, values) &&
                values == 3 * keys && std::is_sorted(curve.times.begin(), curve.times.end()))
                facts.cubic[{a, name, path}] = std::move(curve);
        }
    }
}

} // namespace

// Tests the spelling first, then the real location on disk.
bool lies_in_folder(const std::string& folder, const std::string& file)
{
    if (file.empty())
        return false;
    const fs::path relative(file);
    // On POSIX a backslash is an ordinary name character, so "..\a.bin" would pass the ".." test
    // below as a single name.
    if (relative.is_absolute() || relative.has_root_name() || file.find('\\') != std::string::npos)
        return false;
    // Normalising folds inner steps: "a/../b.bin" becomes "b.bin" and passes, "a/../../b.bin"
    // becomes "../b.bin" and is refused.
    const fs::path normal = relative.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..")
        return false;
    // Links may still lead out: compare where the file really is.
    std::error_code error;
    // weakly_canonical accepts parts that do not exist, so a missing file can still be placed, and
    // check_uris can report it as missing.
    const fs::path base = fs::weakly_canonical(fs::path(folder.empty() ? "." : folder), error);
    if (error)
        return false;
    const fs::path target = fs::weakly_canonical(base / normal, error);
    if (error)
        return false;
    // Comparing by path components, not text, tells sibling folders apart: from /s/hero, the file
    // /s/hero2/a.bin is "../hero2/a.bin" and is refused, though the strings share a prefix.
    const fs::path inside = target.lexically_relative(base);
    return !inside.empty() && *inside.begin() != "..";
}

SourceFacts check_scene_source(const std::string& path)
{
    SourceFacts facts;
    const std::string ext = lower_extension(path);
    if (ext == ".gltf" || ext == ".glb")
        facts.format = SourceFormat::gltf;
    else if (ext == ".fbx")
        facts.format = SourceFormat::fbx;
    else if (ext == ".dae")
        facts.format = SourceFormat::collada;
    else
        throw SceneError(path + ": unknown scene format" + (ext.empty() ? std::string() : " '" + ext + "'") +
                         " (glTF .gltf or .glb, FBX .fbx, COLLADA .dae)");

    std::error_code error;
    // status follows links, so a link to a regular file is accepted; the error_code form reports
    // failure without throwing a filesystem exception.
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status))
        throw SceneError(path + ": no such file");
    if (!fs::is_regular_file(status))
        throw SceneError(path + ": not a regular file");
    if (facts.format != SourceFormat::gltf)
        return facts;

    const std::string bytes = read_whole(path);
    const std::string text = ext == ".glb" ? glb_json(path, bytes) : bytes;
    json document;
    try
    {
        document = json::parse(text);
    }
    catch (const json::parse_error&)
    {
        throw SceneError(path + ": the glTF document is not valid JSON");
    }
    if (!document.is_object())
        throw SceneError(path + ": the glTF document is not a JSON object");
    check_uris(path, document, "buffers", "buffer", true);
    // Images are not read (only their names reach the scene), but a scene may not point
    // outside its folder at all.
    check_uris(path, document, "images", "image", false);
    GltfBuffers buffers(path, document, ext == ".glb" ? glb_bin(bytes) : std::string());
    try
    {
        check_gltf_document(path, document, buffers);
    }
    catch (const json::exception&)
    {
        throw SceneError(path + ": the glTF document has a field of the wrong type");
    }
    try
    {
        read_interpolations(document, buffers, facts);
    }
    catch (const json::exception&)
    {
        // A field of the wrong type: Assimp judges the file; its curves are read as it reads them.
        facts.interpolation.clear();
        // Both maps are emptied together, so no partly read set of channels is left behind.
        facts.cubic.clear();
    }
    return facts;
}
