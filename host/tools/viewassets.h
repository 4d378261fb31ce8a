#pragma once
// The viewer page's template and scripts (host/tools/view/), embedded at build time by
// cmake/EmbedViewPage.cmake. The scripts come in the order the page loads them: each needs
// only those before it.
struct ViewScript
{
    const char* name; // "chunks.js"
    const char* text;
};

extern const char* const view_page_template; // "@TITLE@" and "@SCRIPTS@" mark what is filled in
extern const ViewScript view_scripts[];
extern const int view_script_count;
