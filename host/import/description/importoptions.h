#pragma once
// What the command line asks of an importer, and what an importer tells the user back.
#include "host/import/description/simplifytarget.h"
#include "host/import/description/superviselimits.h"
#include "hostsdk/hosttypes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class SceneNode;
struct SkinReachMemo;
struct SourceRecord;

struct ImportOptions
{
    // A clip's name or index ("name:TEXT", "index:N" force the reading); empty: the first clip.
    std::string clip;
    // --range: the part of the clip exported, in seconds from the clip's start (the end is cut
    // to the clip's length).
    bool has_range = false;
    double range_start = 0;
    double range_end = 0;
    bool keep_axes = false;   // present the source's axes as they are (no Y-up to Z-up turn)
    bool source_keys = false; // keep the source's own key times instead of baking the 30 Hz grid
    // --key-error: how far the key reduction of a baked clip may move any vertex
    // (host/scene/keyreduce.h), in output units, or with key_error_percent in percent of the
    // character's height; 0 (the default here) keeps every baked key. The command line's
    // default is use_default_key_error's (host/cli/options/keyerroroption.h).
    double key_error = 0;
    bool key_error_percent = false;
    // The skins' reach measured for the key reduction, kept by a scene source across its
    // presentations of one description (host/import/present/skinreach.h); null: measured afresh.
    std::shared_ptr<SkinReachMemo> reach_memo;
    // Sample the chosen clip into keys. An export of the mesh alone clears it: the clip's
    // range and summary are read all the same, but no key is made.
    bool bake_clip = true;
    // The threads the clip's nodes are baked on besides the calling thread: -1 as many as pay
    // for themselves, 0 none. The keys are the same either way.
    int bake_threads = -1;
    // The memory and time limits of the FBX and COLLADA reader's own process (--max-memory,
    // --timeout).
    SuperviseLimits reader_limits;
    // -1: every skinned mesh; k: only those of the k-th skeleton (skeletons.h), the others'
    // nodes kept but not skinned. A file pair holds one skeleton.
    int skeleton = -1;
    // Keep the description and every source vertex's weld in ImportReport::source (for the
    // rigid-skinning report and the source preview; costs a copy of the source's meshes).
    bool record_source = false;
    // Present meshes without a skin under a joint as bound to it (props.h); --no-props clears it.
    bool props = true;
    // Merge the skinned meshes of one skeleton into one host mesh (skinmerge.h);
    // --separate-meshes clears it.
    bool merge_meshes = true;
    // Join a skin whose joints lie in another skin's skeleton to that skeleton (skinnest.h);
    // --separate-skeletons clears it: skeletons share a file pair only with the same root.
    bool join_nested_skins = true;
    // --mesh: wildcards over mesh node names choosing the meshes presented ("!PATTERN" leaves
    // out what it matches); empty: every mesh (meshselect.h).
    std::vector<std::string> mesh_patterns;
    // Present each host mesh as a stand-in (one triangle on the skeleton's root) with the real
    // bones and binds: an animation file depends on the bones alone.
    bool stand_in_mesh = false;
    // --max-vertices, --simplify: every skinned mesh presented is simplified to that count
    // (meshsimplify.h); a stand-in mesh never is.
    SimplifyTarget simplify;
    // The output length unit (--units; metres by default) and a factor after it (--scale):
    // every format's lengths are converted from the unit the file declares (importunits.h).
    std::string units = "m";
    double metres_per_output_unit = 1;
    double length_scale = 1;
};

// Skinned meshes presented as one (skinmerge.h).
struct MergedMesh
{
    std::string into;                // the host's mesh node holding it, named after the character
    std::vector<std::string> meshes; // every mesh node merged, in file order (the holder first)
    std::string skeleton;            // the skeleton's root joint
};

// A clip of the source file, imported or not.
struct ClipSummary
{
    std::string name;
    double seconds = 0;     // its length
    double start = 0;       // where it begins and ends on the source's own clock: its time 0
    double end = 0;         // in an export is the start
    size_t source_keys = 0; // the source's keys over all its channels and parts
    size_t channels = 0;    // the nodes it animates
};

// What the scene holds that the files cannot, for the one line an export says about it
// (host/cli/commands/droppedline.h); `quorv info` tells the same in its notes and warnings.
struct DroppedContent
{
    // As the file's reader counted them.
    uint32_t textures = 0;
    uint32_t morph_targets = 0;
    uint32_t weight_curves = 0; // morph target weight animations, over every clip
    // Of the chosen clip: the nodes whose scale it animates, and its name where its only motion
    // is such (it exports as a still pose). An export of several clips gathers them
    // (host/cli/commands/droppedline.h).
    std::vector<std::string> scaled_nodes;
    std::string scaled_line; // "clip 'Run': animated scale is not exported: Arm, Leg", for info
    std::vector<std::string> still_clips;
};

struct ImportReport
{
    std::vector<std::string> notes;    // conventions applied ("converted Y up to Z up", ...)
    std::vector<std::string> warnings; // what the export will not reproduce exactly, per node
    // About the chosen clip's motion, after the warnings (and dropped.scaled_line): an animation
    // export and `quorv info` tell them, a mesh export does not.
    std::vector<std::string> clip_warnings;
    DroppedContent dropped;
    std::vector<ClipSummary> clips;    // every clip of the file, in the file's order
    int chosen_clip = -1;              // the clip the scene holds (-1: none)
    // Without baking (ImportOptions::bake_clip false) no node has keys; planned_keys holds the
    // times each animated node's keys would have, so that a report can count them.
    bool keys_baked = true;
    std::map<const SceneNode*, std::vector<TimeValue>> planned_keys;
    // What the key reduction did (ImportOptions::key_error), when it ran: bone keys of the
    // full bake and of those kept, the error asked and the largest the kept keys bring to any
    // vertex, in output units.
    bool keys_reduced = false;
    struct
    {
        size_t total = 0;
        size_t kept = 0;
        double stated = 0;
        double worst = 0;
    } key_reduction;
    // The root joint's name of every skeleton of the file, in order (skeletons.h), whichever
    // ImportOptions::skeleton presented.
    std::vector<std::string> skeletons;
    std::shared_ptr<SourceRecord> source; // with ImportOptions::record_source (weldrecord.h)
    std::vector<MergedMesh> merged;       // the meshes presented as one, in order
    // The file holds no mesh at all (a skeleton and its motion): what it is good for is a
    // motion file on another file's character (--skeleton).
    bool no_mesh = false;
    // The unit the presented lengths are in (ImportOptions::units); empty for a JSON scene,
    // whose lengths are taken as written.
    std::string length_unit;
    std::vector<SimplifiedMesh> simplified; // with ImportOptions::simplify, per mesh presented
};
