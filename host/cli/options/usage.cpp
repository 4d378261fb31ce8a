// The texts of `quorv --help` and `quorv help COMMAND`. Each names every option the option
// table gives its command (tests/host/cli/options/optiontable_docs_test.cpp holds them to it).
#include "host/cli/options/settings.h"
#include "host/cli/options/toolsettings.h"

namespace
{

// `quorv help export`
const char* export_usage()
{
    // Adjacent literals join into one string with static storage, so the returned pointer stays
    // valid and nobody frees it. Nothing is put between the pieces: a row without its own \n runs
    // into the next. Limits and defaults such as 3 to 65536 for --max-vertices or 0.05% for
    // --key-error are plain text here, not built from constants, so a changed value must be
    // changed in this string too. The exit rule for a batch, the largest status of its scenes, is
    // also how export_every_skeleton combines the skeletons of one scene: statuses 0, 4 and 0 give
    // 4.
    return "usage: quorv export SCENE -o OUT.vn3 [options]\n"
           "       quorv export SCENE... -d OUTDIR [-j N] [options]\n"
           "\n"
           "Exports the scene's skinned meshes (or their animation) through the exporter module.\n"
           "SCENE is a JSON scene (.json), glTF (.gltf, .glb), FBX (.fbx) or COLLADA (.dae).\n"
           "\n"
           "options:\n"
           "  -o, --output OUT     the file to write: .vn3 (the mesh file) or .vna (the animation\n"
           "                       file), in lower case; DIR/ writes DIR/STEM.vn3. The animation\n"
           "                       file is named by making the last letter \"a\": x.vn3 gives x.vna\n"
           "  -d, --output-dir DIR export every SCENE into DIR/STEM.vn3 (or .vna), a table at the end\n"
           "  -j, --jobs N         with -d: N exports side by side, each in a process (default 1)\n"
           "  --threads N          threads one export may use for a long clip, its own included\n"
           "                       (default: one a processor quorv may run on, at most 8; with\n"
           "                       -j, shared among the jobs; 1: no other thread)\n"
           "  --depfile FILE       after the export, write FILE for Make or Ninja: the files\n"
           "                       written, depending on the scene and every file it names\n"
           "  --type TYPE          mesh, animation or both: the choice in the options dialog;\n"
           "                       default what OUT's extension says (.vna: animation), else mesh;\n"
           "                       both writes OUT.vn3 and OUT.vna from one read of the scene\n"
           "  --stats              tick \"Display Stats\": print the vertex and face counts\n"
           "                       before and after preparation (mesh exports)\n"
           "  --special-case       tick \"Special Case\": biped handling of \"Bip01\" and\n"
           "                       \"Bip01 Pelvis\"\n"
           "  --clip WHICH         the clip to export (glTF, FBX, COLLADA); default the first.\n"
           "                       WHICH is a name, an index, a wildcard (Robot_*), all,\n"
           "                       index:N or name:TEXT; an exact name wins. Repeatable. A\n"
           "                       wildcard, all or several clips write OUT_CLIP.vna each\n"
           "  --asset FILE.json    the scene's per-asset file: clips (each with its file stem),\n"
           "                       units, meshes... as fields named like the options; the\n"
           "                       command line overrides it. A batch takes NAME.quorv.json\n"
           "                       beside a scene without --asset (docs/json-reports.md)\n"
           "  --range START END    export that part of the clip: seconds from its start, or\n"
           "                       frames at 30 fps with an f suffix (--range 45f 90f)\n"
           "  --list-outputs       print the files the export would write, one a line, and\n"
           "                       write nothing; with --json, every file written (the depfile\n"
           "                       too) and read, as JSON (docs/json-reports.md)\n"
           "  --skeleton CHARACTER put the scene's clips on CHARACTER's skeleton (glTF, FBX,\n"
           "                       COLLADA), matched by name from the skeleton's root: the\n"
           "                       animation fits CHARACTER's mesh file bone for bone. For\n"
           "                       motion files without a mesh:\n"
           "                         quorv export walk.fbx --skeleton hero.fbx -o hero.vna\n"
           "                       Names match also without a namespace (mixamorig:Hips) or\n"
           "                       a prefix every joint shares (Character1_Hips); bones the\n"
           "                       scene lacks hold their bind pose and motion CHARACTER has\n"
           "                       no bone for is left out, each named in a warning\n"
           "  --bone-map FILE      with --skeleton: a JSON object pairing the scene's node names\n"
           "                       with CHARACTER's, for names that do not match\n"
           "  --strict-bones       with --skeleton: refuse any bone or animated node without a\n"
           "                       match\n"
           "  --allow-missing-bones accepted and ignored: what it asked is now the default\n"
           "  --keep-axes          keep the source's axes (no Y-up to Z-up conversion)\n"
           "  --source-keys        keep the source's key times instead of baking 30 Hz keys\n"
           "  --key-error E        keep only the baked keys needed to hold every vertex within E\n"
           "                       of the full bake as the engine plays it: E in output units,\n"
           "                       or E% of the character's height; default 0.05%; 0 keeps\n"
           "                       every key (not with --source-keys or JSON)\n"
           "  --no-props           leave out meshes without a skin that hang under a joint (by\n"
           "                       default each is bound to its joint, a sword to its hand)\n"
           "  --separate-meshes    one mesh record per mesh node, each with its own copy of the\n"
           "                       skeleton (the engine reads the first only); by default the\n"
           "                       meshes of one skeleton are merged into one\n"
           "  --separate-skeletons a skeleton per root joint: a skin whose joints lie in another\n"
           "                       skin's skeleton (a visor on the head) keeps a file pair of\n"
           "                       its own instead of joining it\n"
           "  --mesh PATTERN       export only the mesh nodes whose names match (* and ?);\n"
           "                       !PATTERN leaves them out. Repeatable: --mesh 'Body*'\n"
           "                       --mesh '!*_LOD1'\n"
           "  --max-vertices N     simplify each skinned mesh to at most N vertices after\n"
           "                       texture splitting (3 to 65536): each bone's triangles on\n"
           "                       their own, the borders between bones kept; the error in a\n"
           "                       note (--verbose) and in --report\n"
           "  --simplify RATIO     the same, to RATIO (above 0, at most 1) of each mesh's\n"
           "                       vertices; not with --max-vertices\n"
           "  --units UNIT         the length unit written: m (default), cm, mm, inch or ft,\n"
           "                       converted from the unit the file declares (not JSON)\n"
           "  --scale F            multiply every length by F after --units (not JSON)\n"
           "  -v, --verbose        show the exporter's debugger output and its dialogs\n"
           "  -q, --quiet          print nothing on success (warnings and errors still go to\n"
           "                       standard error)\n"
           "  --interactive        ask the dialogs and message boxes on the terminal\n"
           "  --answer BUTTON      answer message boxes that offer BUTTON (ok, cancel, abort,\n"
           "                       retry, ignore, yes, no) with it; default: their default button\n"
           "  --module PATH        the exporter module to load (default: $QUORV_MODULE, or\n"
           "                       QuorvExport.dle beside quorv or in ../lib/quorv/)\n"
           "  --max-input-size N   refuse a scene file larger than N bytes (K, M, G allowed;\n"
           "                       default 2G; 0: no limit)\n"
           "  --max-memory N       the FBX and COLLADA reader's memory limit in bytes (default\n"
           "                       1G plus 32 times the file's size; 0: no limit; off in\n"
           "                       sanitizer builds)\n"
           "  --timeout SECONDS    the FBX and COLLADA reader's time limit (default 300; 0: none)\n"
           "  --report FILE.json   after the export, the rigid-skinning error against the\n"
           "                       source's own skinning (quorv-report/1; one scene, not JSON)\n"
           "  -h, --help           this text\n"
           "  --                   the words after it are scene files, even when they begin with -\n"
           "\n"
           "A single-valued option is given once. A batch (-d) exits with the largest status of\n"
           "its scenes.\n"
           "exit status: 0 written, 1 usage, 2 scene unreadable, 3 ended by the exporter (a\n"
           "confirmed abort, or its heap notice), 4 export failed, 5 output cannot be written,\n"
           "6 module cannot be loaded\n";
}

// `quorv help info`
const char* info_usage()
{
    // Options that info shares with export and that need no further word here, such as --clip,
    // --keep-axes, --max-memory and --timeout, stand in the synopsis alone; what their values mean
    // is told by export_usage, so a change of meaning is made there and a change of spelling in
    // both. In the synopsis a bar separates choices that exclude each other, as in --brief, --tree
    // and --json, and nested brackets show dependence: --frames, --size and --view sit inside the
    // brackets of --preview because they shape its picture only. The three dots after --mesh
    // PATTERN mark an option that may be repeated.
    return "usage: quorv info SCENE [--clip NAME|INDEX] [--keep-axes] [--source-keys] [--key-error E]\n"
           "                  [--no-props]\n"
           "                  [--units m|cm|mm|inch|ft] [--scale F] [--skeleton CHARACTER]\n"
           "                  [--separate-meshes] [--separate-skeletons] [--mesh PATTERN]...\n"
           "                  [--max-vertices N | --simplify RATIO]\n"
           "                  [--max-input-size N] [--max-memory N] [--timeout SECONDS]\n"
           "                  [--brief | --tree | --json]\n"
           "                  [--preview SHEET.png [--frames N] [--size WxH] [--view SIDE]]\n"
           "\n"
           "Describes the scene as the exporter would see it: first what an export would write\n"
           "or refuse, and why; then the skinned meshes, the clips and the node tree.\n"
           "\n"
           "options:\n"
           "  --brief     what an export would write or refuse, and the warnings, alone\n"
           "  --tree      the whole node tree (by default it stops 6 levels down)\n"
           "  --units UNIT, --scale F  lengths (sizes) in UNIT times F, as quorv export writes them\n"
           "  --separate-meshes, --separate-skeletons, --mesh PATTERN  the meshes as quorv\n"
           "              export presents them\n"
           "  --max-vertices N, --simplify RATIO  the meshes simplified as quorv export\n"
           "              simplifies them: the counts and the error in the notes\n"
           "  --skeleton CHARACTER [--bone-map FILE] [--strict-bones]  the scene's clips on\n"
           "              CHARACTER's skeleton, as quorv export puts them: in the notes, each\n"
           "              bone and the rule that matched it (--allow-missing-bones: ignored)\n"
           "  --json      everything as JSON (schema quorv-info/1, docs/json-reports.md)\n"
           "  --preview SHEET.png  also draw the source's contact sheet, as quorv preview draws\n"
           "              the export's (--frames N, --size WxH, --view SIDE as there)\n"
           "\n"
           "exit status: 0 described, 1 usage, 2 scene unreadable, 4 --max-vertices or\n"
           "--simplify asked for a count the simplifier cannot reach\n";
}

// `quorv help demo`
const char* demo_usage()
{
    // This text has no option list, so the synopsis gives the short and the long form of each
    // option side by side. The long form of -o is --out here, while export spells it --output; a
    // row copied from one text to the other would name the wrong option. The default folder is
    // written out in this string and again in the demo row of top_usage, so both rows have to
    // change together.
    return "usage: quorv demo [-o|--out DIR] [-v|--verbose] [-q|--quiet] [--module PATH]\n"
           "\n"
           "Exports the sample character shipped with quorv, mesh and animation, into DIR\n"
           "(default ./quorv-demo/), and says what it wrote.\n";
}

// `quorv --help`
const char* top_usage()
{
    // Each command row shows only the shortest useful call, and the options are left to the
    // command's own text, except for --module, which has a row here because it also works with
    // --version. A new command needs a row here and, to have a text of its own, a branch in
    // usage_text; without that branch, asking for its help shows this list again. Export has two
    // rows, since its single form takes an output file and its batch form a folder.
    return "usage: quorv COMMAND [options]\n"
           "\n"
           "commands:\n"
           "  export SCENE -o OUT.vn3   export a scene's skinned meshes or their animation\n"
           "  export SCENE... -d DIR    export several scenes into DIR\n"
           "  info SCENE                describe a scene as the exporter would see it\n"
           "  demo [--out DIR]          export the sample character into ./quorv-demo/\n"
           "  inspect FILE              what a written .vn3 or .vna file holds\n"
           "  check MESH [ANIM...]      validate written files and whether they fit each other\n"
           "  diff A B                  compare two written files of one kind\n"
           "  preview MESH -o PNG       a contact sheet of the character, bind pose and clip\n"
           "  view MESH [ANIM] -o HTML  a page that plays the character as the engine does\n"
           "  help [COMMAND]            this text, or a command's options\n"
           "\n"
           "  -V, --version             the versions of quorv and of the exporter module\n"
           "  --module PATH             with --version: the exporter module to ask\n"
           "  -h, --help                this text\n"
           "\n"
           "quorv COMMAND --help gives a command's options.\n";
}

} // namespace

// Chooses the help text for one command name. The names are compared whole and with case, so
// "export" finds its text while "Export" or "exp" falls through to the general one. The function
// itself refuses no topic and reports no error: a caller that wants to reject an unknown command
// has to do so on its own. The local texts are C strings and are copied into the returned
// std::string, so the caller owns the result. The names exclude each other, so the order of the
// branches does not affect the answer.
std::string usage_text(const std::string& topic)
{
    // One text serves the single and the batch form of export, so the topic alone decides and no
    // settings are needed to choose between them.
    if (topic == "export")
        return export_usage();
    // Although info can also draw a contact sheet, its text is kept here with export's, whose
    // options it largely shares, and not with the tools below.
    if (topic == "info")
        return info_usage();
    // The five tools over written files keep their texts behind tool_usage_text, which gets the
    // topic unchanged and picks among them. A further tool must be added to this condition as well
    // as there; otherwise its topic never reaches that function and the general text is returned
    // in its place.
    if (topic == "inspect" || topic == "check" || topic == "diff" || topic == "preview" || topic == "view")
        return tool_usage_text(topic);
    // This must match the command word itself, not the folder name quorv-demo that the text
    // mentions.
    if (topic == "demo")
        return demo_usage();
    // Whatever is left ends here: an empty topic, "help", or a misspelt command such as "exprot".
    // The reader then sees the list of commands, which includes the right spelling.
    return top_usage();
}
