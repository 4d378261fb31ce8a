#pragma once
// Which clips of a scene an export writes, from the words of every --clip.
//
// A word is read, in this order: "index:N" and "name:TEXT" as they say; a clip's exact name
// (so a clip named "2" or "Run*" is still reachable by its name); "all"; a decimal index; a
// wildcard with * and ? (case-sensitive). A word that matches nothing is an error naming the
// file and the clips it has. The clips chosen are kept in the file's order, each once.
#include "host/import/description/description.h"

#include <string>
#include <vector>

struct ClipSelection
{
    std::vector<int> clips; // indices into Description::clips; empty: the scene has no clip
    // Each clip is written to a file of its own name: `all` or a wildcard was given, or the
    // words chose more than one clip. Otherwise the one clip keeps the output's name.
    bool named_per_clip = false;
};

// No words: the first clip (none for a scene without clips). Throws SceneError.
ClipSelection select_clips(const source::Description& description, const std::vector<std::string>& words);

// True for a word that chooses clips by a pattern (* or ?), not by name or index.
bool is_clip_pattern(const std::string& word);

// Whether `text` matches a wildcard: * any run of bytes, ? one byte (case-sensitive).
bool glob_match(const char* pattern, const char* text);

// The index of the clip options ask for (a name, else a decimal index; "name:TEXT" and
// "index:N" read it as that alone; empty: the first),
// or -1 when the scene has no clip and none was asked for. Throws SceneError naming the file
// when the clip does not exist.
int choose_clip(const source::Description& description, const std::string& clip);
