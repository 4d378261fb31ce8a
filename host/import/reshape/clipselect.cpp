#include "host/import/reshape/clipselect.h"

#include "host/import/description/sceneerror.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace
{

bool is_exact_name(const source::Description& description, const std::string& word)
{
    return std::any_of(description.clips.begin(), description.clips.end(),
                       [&](const source::Clip& clip) { return clip.name == word; });
}

bool all_digits(const std::string& s)
{
    return !s.empty() && s.size() < 10 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

int choose_clip(const source::Description& description, const std::string& clip)
{
    const size_t count = description.clips.size();
    if (clip.empty())
        return count ? 0 : -1;
    // "name:" and "index:" say how to read the rest; a bare word is a name first.
    const bool forced_name = clip.rfind("name:", 0) == 0;
    const bool forced_index = clip.rfind("index:", 0) == 0;
    const std::string word = forced_name ? clip.substr(5) : forced_index ? clip.substr(6) : clip;
    for (size_t i = 0; !forced_index && i < count; ++i)
        if (word == description.clips[i].name)
            return int(i);
    if (!forced_name && all_digits(word) && std::stoul(word) < count)
        return int(std::stoul(word));
    std::string known;
    for (size_t i = 0; i < count; ++i)
        known += std::string(i ? ", " : "") + "'" + description.clips[i].name + "'";
    throw SceneError(description.path + ": no clip '" + clip + "' (" +
                     (count
                          ? "the clips are " + known + ", or an index from 0 to " + std::to_string(count - 1)
                          : std::string("the file has no clips")) +
                     ")");
}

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
