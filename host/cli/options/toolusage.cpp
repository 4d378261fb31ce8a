/*
 * Holds the help texts of the tools over written files as fixed strings, picked by comparing the
 * topic word exactly, each closed by the same exit status lines. Nothing is computed from the
 * settings or the option checks, so a limit, default or file count changed there has to be changed
 * here by hand. The usage errors of finish_tool_settings send the user to these texts.
 */
#include "host/cli/options/toolsettings.h"

// Any topic not matched by name gets preview's text, so a new tool needs its own branch above the
// last return.
std::string tool_usage_text(const std::string& topic)
{
    // The leading newline leaves a blank line between a topic's last option and the exit statuses.
    const char* status = "\nexit status: 0 fine, 1 usage, 2 a file unreadable or not of its kind,\n"
                         "4 problems or differences found\n";
    // The literal becomes a std::string first because two character pointers cannot be joined with
    // +. finish_tool_settings holds inspect to the single file shown here.
    if (topic == "inspect")
        return std::string(
                   "usage: quorv inspect FILE.vn3|FILE.vna [--json] [--bones]\n"
                   "\n"
                   "Shows what a written file holds. A mesh file: each mesh's vertices, triangles,\n"
                   "bones and texture-split vertices, the bone tree in file order, vertices no bone\n"
                   "of the tree owns, and the bind pose's bounding box. An animation file: each bone\n"
                   "tree's shape, the key count of every bone, and the length the engine gives it,\n"
                   "looping and one-shot. Problems are reported with their byte offset and chunk.\n"
                   "\n"
                   "options:\n"
                   "  --json     the report as JSON (schema quorv-inspect/1)\n"
                   "  --bones    the bone names in file order alone (an animation file: the tree's\n"
                   "             shape, bones by their depth-first number)\n") +
               status;
    // The order of the files matters to this text's "first mesh file given"; finish_tool_settings
    // keeps them as they stood on the command line and asks for at least one.
    if (topic == "check")
        return std::string(
                   "usage: quorv check MESH.vn3 [ANIM.vna ...] [--json]\n"
                   "\n"
                   "Validates each file: chunk framing, counts against sizes, finite floats, unit\n"
                   "quaternions (within 1e-5), indices and vertex runs in range. Each animation file\n"
                   "is also matched against the first mesh file given: as many bone trees, each of\n"
                   "the same shape in the same order. One line per problem.\n"
                   "\n"
                   "options:\n"
                   "  --json     the report as JSON (schema quorv-check/1)\n") +
               status;
    // The default of 0 is the initial value of Settings::tolerance; parse_tolerance refuses
    // negative and infinite values. Exactly two files are taken, and the one after --mesh is not
    // counted among them.
    if (topic == "diff")
        return std::string("usage: quorv diff A B [--tolerance X] [--mesh MESH.vn3] [--json]\n"
                           "\n"
                           "Compares two written files of the same kind, structure and numbers, and lists\n"
                           "the first differences with their place (mesh, bone, vertex or key, field).\n"
                           "Quaternions are compared up to sign: q and -q are the same rotation.\n"
                           "\n"
                           "options:\n"
                           "  --tolerance X   absolute tolerance per float (default 0: exact)\n"
                           "  --mesh MESH     name the bones of two animation files after this mesh file\n"
                           "  --json          the report as JSON (schema quorv-diff/1)\n") +
               status;
    // finish_tool_settings refuses a missing -o and a page not named .html, in upper or lower
    // case, so the usage line shows -o without brackets.
    if (topic == "view")
        return std::string("usage: quorv view MESH.vn3 [ANIM.vna ...] -o PAGE.html\n"
                           "\n"
                           "Checks the files as quorv check does and, when they pass, writes one page that\n"
                           "needs nothing else: the files inside it, read and drawn by its own scripts\n"
                           "(WebGL2). It shows the bind pose and plays each animation file as a clip named\n"
                           "after it, at the engine's key times: clip picker, play and pause, a timeline,\n"
                           "speed, loop or once, an orbit camera, the bones, and the files' facts. The\n"
                           "address's fragment sets the state: PAGE.html#clip=walk&t=0.5&view=front\n"
                           "(t in seconds; view as preview's --view; bones=1; loop=0; ui=0 hides the\n"
                           "controls).\n"
                           "\n"
                           "options:\n"
                           "  -o, --output PAGE    the page to write\n") +
               status;
    // The defaults repeat those in Settings, and the size range repeats parse_picture_size. Values
    // within each range can still be refused together, because check_sheet_size caps the whole
    // sheet at 64 million pixels: with --animation, --frames 15 and --size 2048x2048 make 16
    // pictures, 4 by 4, or about 67 million pixels.
    return std::string("usage: quorv preview MESH.vn3 -o SHEET.png [--animation ANIM.vna] [--frames N]\n"
                       "                     [--size WxH] [--view SIDE]\n"
                       "\n"
                       "Draws the character as the engine rebuilds it from the files alone: the bind\n"
                       "pose, then N frames spread over the clip, shaded, with the bones drawn, from one\n"
                       "camera that frames the bind pose and the whole clip, each picture labelled with\n"
                       "its clip and time, in a PNG contact sheet. The same files give the same bytes.\n"
                       "\n"
                       "options:\n"
                       "  -o, --output SHEET   the PNG to write\n"
                       "  --animation ANIM     the animation file to pose the mesh with\n"
                       "  --frames N           pictures over the clip, 1 to 256 (default 8)\n"
                       "  --size WxH           one picture's size in pixels, 16 to 2048 (default 256x256)\n"
                       "  --view SIDE          front, back, left, right, top, or an azimuth in degrees\n"
                       "                       (counter-clockwise seen from above; 90 is left); front\n"
                       "                       looks at the figure's face, glTF's +Z (default front)\n") +
           status;
}
