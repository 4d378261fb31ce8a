/*
 * Reads the document's animations into clips of curves. For each animation the samplers are read
 * first, then each channel joins its sampler's times and values to a target node, translated
 * through the NodeMap to the index the scene uses. Channels that move nothing kept produce no
 * curve, and malformed ones end the import with an error. Accessor data is loaded only for
 * channels that are kept.
 */
#include "host/import/gltf/gltfanimations.h"

#include "host/import/description/countlimits.h"

#include <algorithm>

namespace gltf
{
namespace
{

// Input and output are accessor indices: the key times, and the values at those keys.
struct Sampler
{
    size_t input = 0;
    size_t output = 0;
    source::Interpolation interpolation = source::Interpolation::linear;
};

Sampler read_sampler(const Source& source, Object object, size_t accessor_count, const std::string& where)
{
    Sampler sampler;
    sampler.input = required_index(source, object, "input", accessor_count, "accessors", where);
    sampler.output = required_index(source, object, "output", accessor_count, "accessors", where);
    // LINEAR stands in when the member is absent, which is also what the field already holds, so
    // that name needs no branch of its own.
    const std::string_view interpolation = string_or(source, object, "interpolation", "LINEAR", where);
    if (interpolation == "STEP")
        sampler.interpolation = source::Interpolation::step;
    else if (interpolation == "CUBICSPLINE")
        sampler.interpolation = source::Interpolation::cubic;
    else if (interpolation != "LINEAR")
        source.fail(where + ".interpolation: unknown '" + std::string(interpolation) + "'");
    return sampler;
}

std::vector<float> read_times(const Source& source, GltfAccessors& accessors, size_t input,
                              const std::string& use)
{
    if (accessors.layout(input).components != 1)
        source.fail(use + ": " + accessor_name(input) + " is not SCALAR");
    // Looks only at the layout's count, so an animation with too many keys is refused before its
    // times are loaded.
    if (const std::string fault = count_fault(accessors.layout(input).count, kMaxKeys, "keys", use);
        !fault.empty())
        source.fail(fault);
    std::vector<float> times = accessors.floats(input, use);
    // There is a first key, since accessors with a count of 0 are refused. Testing it alone is
    // enough, because the loop below rules out any later time that is smaller.
    if (times[0] < 0)
        source.fail(use + ": " + accessor_name(input) + " starts at " + number_text(times[0]) +
                    " s, before time 0");
    // Equal neighbours pass: 0, 1, 1, 2 is accepted, while 0, 2, 1 fails at key 2.
    for (size_t k = 1; k < times.size(); ++k)
        if (times[k] < times[k - 1])
            source.fail(use + ": " + accessor_name(input) + " key " + std::to_string(k) + " at " +
                        number_text(times[k]) + " s comes before the key before it");
    return times;
}

// The curve of one channel; false when the channel moves nothing this reader keeps.
bool read_channel(const Source& source, Object channel, const std::vector<Sampler>& samplers,
                  GltfAccessors& accessors, const NodeMap& nodes, const std::string& where,
                  source::Curve& curve, source::Description& description)
{
    const size_t sampler_index =
        required_index(source, channel, "sampler", samplers.size(), "samplers", where);
    const std::optional<Object> target = object_member(source, channel, "target", where);
    if (!target)
        source.fail(where + ": has no target");
    const std::string target_where = where + ".target";
    const std::string_view path = string_or(source, *target, "path", "", target_where);
    const int64_t node = index_or_none(source, *target, "node", nodes.emitted.size(), "nodes", target_where);
    // Floats per value: 3 for translation and scale, 4 for a rotation.
    unsigned width = 3;
    if (path == "translation")
        curve.path = source::Path::translation;
    else if (path == "rotation")
        curve.path = source::Path::rotation, width = 4;
    else if (path == "scale")
        curve.path = source::Path::scale;
    else if (path == "weights")
    {
        // Counted before the node is looked at, so a weights channel is counted even when its
        // target is not part of the scene. read_clip() works out its own count from this total.
        add_note(description, "morph target weight animations ignored");
        ++description.dropped.weight_curves;
        return false;
    }
    else
        source.fail(target_where + ".path: unknown '" + std::string(path) + "'");
    // Either the channel names no node, or the node has no place in the scene. Such a channel is
    // passed over without a note and is not counted as dropped.
    if (node < 0 || nodes.emitted[size_t(node)] < 0)
        return false;
    curve.node = nodes.emitted[size_t(node)];

    const Sampler& sampler = samplers[sampler_index];
    curve.interpolation = sampler.interpolation;
    // Errors in the data belong to the sampler, so its path is built from the channel's:
    // "animations[0].channels[2]" with sampler 1 becomes "animations[0].samplers[1]".
    const std::string sampler_where =
        where.substr(0, where.find(".channels")) + ".samplers[" + std::to_string(sampler_index) + "]";
    curve.times = read_times(source, accessors, sampler.input, sampler_where + ".input");
    const std::string output_use = sampler_where + ".output";
    const AccessorLayout& output = accessors.layout(sampler.output);
    // A cubic key takes three output elements, the other kinds one.
    const uint64_t per_key = sampler.interpolation == source::Interpolation::cubic ? 3 : 1;
    if (output.components != width || output.columns != 1)
        source.fail(output_use + ": " + accessor_name(sampler.output) + " has " +
                    std::to_string(output.components) + " components per element; " + std::string(path) +
                    " needs " + std::to_string(width));
    // Dividing the count avoids multiplying, and a partial group at the end does not count. For 10
    // cubic keys, 29 elements give 29 / 3 = 9 and are refused; 30 are enough.
    if (output.count / per_key < curve.times.size())
        source.fail(output_use + ": " + accessor_name(sampler.output) + " has " +
                    std::to_string(output.count) + " elements for " + std::to_string(curve.times.size()) +
                    " keys" + (per_key == 3 ? " (three per key)" : ""));
    curve.values = accessors.floats(sampler.output, output_use);
    // Elements beyond what the keys need are cut off, leaving exactly keys * per_key * width
    // floats: 10 cubic rotation keys give 120.
    curve.values.resize(curve.times.size() * per_key * width);
    return true;
}

source::Clip read_clip(const Source& source, Object animation, GltfAccessors& accessors, const NodeMap& nodes,
                       const std::string& where, source::Description& description)
{
    source::Clip clip;
    clip.name = std::string(string_or(source, animation, "name", "", where));
    std::vector<Sampler> samplers;
    const std::vector<Object> sampler_objects = object_array(source, animation, "samplers", where);
    // All samplers are read up front, since channels refer to them by index; a malformed one is
    // refused even if no channel uses it.
    for (size_t s = 0; s < sampler_objects.size(); ++s)
        samplers.push_back(read_sampler(source, sampler_objects[s], accessors.size(),
                                        where + ".samplers[" + std::to_string(s) + "]"));
    const std::vector<Object> channels = object_array(source, animation, "channels", where);
    for (size_t c = 0; c < channels.size(); ++c)
    {
        source::Curve curve;
        // The description's counter runs over all clips, so the difference around the call tells
        // whether this channel was a dropped weights channel.
        const uint32_t dropped = description.dropped.weight_curves;
        const bool read = read_channel(source, channels[c], samplers, accessors, nodes,
                                       where + ".channels[" + std::to_string(c) + "]", curve, description);
        clip.dropped_channels += description.dropped.weight_curves - dropped;
        if (!read)
            continue;
        // The times do not decrease, so the last key is the curve's latest, and the clip ends with
        // its longest curve.
        clip.end = std::max(clip.end, double(curve.times.back()));
        clip.curves.push_back(std::move(curve));
    }
    return clip;
}

} // namespace

// Gives one clip per animation in document order, also where no channel was kept and the clip has
// no curves.
std::vector<source::Clip> read_clips(const Source& source, Object root, GltfAccessors& accessors,
                                     const NodeMap& nodes, source::Description& description)
{
    const std::vector<Object> animations = object_array(source, root, "animations", "");
    std::vector<source::Clip> clips;
    clips.reserve(animations.size());
    for (size_t a = 0; a < animations.size(); ++a)
        clips.push_back(read_clip(source, animations[a], accessors, nodes,
                                  "animations[" + std::to_string(a) + "]", description));
    return clips;
}

} // namespace gltf
