/*
 * Collects what reaches the platform's debug sink into one growing buffer, and cuts it into lines
 * only when asked. The sink is a plain function, so the object travels to it as the context
 * pointer. reason() works on the result of lines(), and clear() empties the buffer they share.
 */
#include "host/cli/module/debugcapture.h"

#include "host/cli/messages.h"

#include "platform/debugoutput.h"

#include <cstdio>

namespace
{

constexpr const char exporter_prefix[] = "QuorvExport: ";

} // namespace

DebugCapture::DebugCapture(bool echo) : echo_(echo)
{
    previous_ = platform::set_debug_sink(&DebugCapture::receive, this);
}

DebugCapture::~DebugCapture()
{
    // The sink before this one gets its place back, but not its context; the host installs
    // one capture at a time.
    platform::set_debug_sink(previous_, nullptr);
}

void DebugCapture::receive(const char* text, void* context)
{
    auto* self = static_cast<DebugCapture*>(context);
    self->text_ += text;
    if (self->echo_)
    {
        // It may carry a name from the damaged input: shown as every message is.
        std::string shown(text);
        // The last line end comes off before bounding and goes back as a plain "\n": "a\r\n" is
        // shown as "a\n", and a piece without one stays unfinished.
        const bool ended = !shown.empty() && shown.back() == '\n';
        if (ended)
            shown.pop_back();
        if (ended && !shown.empty() && shown.back() == '\r')
            shown.pop_back();
        std::fputs((bounded_lines(shown) + (ended ? "\n" : "")).c_str(), stderr);
        std::fflush(stderr);
    }
}

std::vector<std::string> DebugCapture::lines() const
{
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text_.size())
    {
        size_t end = text_.find('\n', start);
        if (end == std::string::npos)
            end = text_.size();
        std::string line = text_.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            result.push_back(line);
        // For "a\r\n\nb" the starts are 0, 3 and 4, giving "a" and "b"; the empty line is dropped.
        start = end + 1;
    }
    return result;
}

void DebugCapture::clear()
{
    text_.clear();
}

std::string DebugCapture::reason() const
{
    std::vector<std::string> all = lines(), own;
    for (const std::string& line : all)
        if (line.compare(0, sizeof exporter_prefix - 1, exporter_prefix) == 0)
            own.push_back(line.substr(sizeof exporter_prefix - 1));
    const std::vector<std::string>& chosen = own.empty() ? all : own;
    if (chosen.empty())
        return "";
    // Equal first and last messages are given once, whatever came between.
    if (chosen.size() == 1 || chosen.front() == chosen.back())
        return chosen.front();
    return chosen.front() + "; " + chosen.back();
}
