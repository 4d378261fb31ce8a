#pragma once
// `quorv view MESH.vn3 [ANIM.vna ...] -o PAGE.html`: one self-contained page that shows the
// character as the engine plays it. The files are checked first, as `quorv check` checks
// them (a file unreadable: status 2; problems, or an animation that does not fit the mesh:
// 4), and the page is written only for files that pass. It holds the files' bytes (base64:
// a page opened from file:// cannot fetch its neighbours) and our own scripts, which read
// both formats and draw with WebGL2; nothing is fetched from anywhere.
#include "host/tools/toolresult.h"

#include <string>
#include <vector>

struct ViewOptions
{
    std::string mesh;
    std::vector<std::string> animations; // each one clip, named by its file (clip_name_of)
};

// The page's text, or on failure (`result` says why) an empty string.
ToolResult make_view_page(const ViewOptions& options, std::string& page);

// RFC 4648 base64 with padding.
std::string base64_of(const std::string& bytes);
