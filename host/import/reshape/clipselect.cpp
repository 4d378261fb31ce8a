#include "host/import/reshape/clipselect.h"

#include "host/import/description/sceneerror.h"
#include "host/import/present/importanim.h"

#include <algorithm>
#include <set>

namespace
{

bool is_exact_name(const source::Description& description, const std::string& word)
{
    return std::any_of(description.clips.begin(), description.clips.end(),
                       [&](const source::Clip& clip) { return clip.name == word; });
}

} // namespace

bool glob_match(const char* pattern, const char* text)
{
    for (; *pattern; ++pattern, ++text)
    {
        if (*pattern == '*')
        {
            for (const char* rest = text;; ++rest)
            {
                if (glob_match(pattern + 1, rest))
                    return true;
                if (!*rest)
                    return false;
            }
        }
        if (!*text || (*pattern != '?' && *pattern != *text))
            return false;
    }
    return !*text;
}

bool is_clip_pattern(const std::string& word)
{
    return word.find_first_of("*?") != std::string::npos;
}

ClipSelection select_clips(const source::Description& description, const std::vector<std::string>& words)
{
    ClipSelection selection;
    if (words.empty())
    {
        if (!description.clips.empty())
            selection.clips.push_back(0);
        return selection;
    }
    std::set<int> chosen;
    for (const std::string& word : words)
    {
        const bool forced = word.rfind("index:", 0) == 0 || word.rfind("name:", 0) == 0;
        if (!forced && !is_exact_name(description, word) && (word == "all" || is_clip_pattern(word)))
        {
            selection.named_per_clip = true;
            size_t matched = 0;
            for (size_t i = 0; i < description.clips.size(); ++i)
                if (word == "all" || glob_match(word.c_str(), description.clips[i].name.c_str()))
                {
                    chosen.insert(int(i));
                    ++matched;
                }
            if (matched == 0)
                choose_clip(description, word); // throws, naming the clips there are
            continue;
        }
        chosen.insert(choose_clip(description, word));
    }
    selection.clips.assign(chosen.begin(), chosen.end());
    if (selection.clips.size() > 1)
        selection.named_per_clip = true;
    return selection;
}
