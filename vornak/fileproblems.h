#pragma once
// What a file reader found wrong, each finding with the place it lies: the byte offset of the
// chunk header (or of the field) and the chunk's identifier. Readers keep going after a
// finding where the framing allows it, so one pass lists everything a tool should show.
#include "basic/array.h"

#include <cstdint>

struct FileProblem
{
    std::uint32_t offset = 0; // from the start of the file
    std::int32_t chunk = -1;  // the identifier of the chunk it lies in; -1 outside any chunk
    char text[160] = {};      // one line, without the place
};

class FileProblems
{
public:
    // Findings kept; any beyond are counted only, so a file full of damage costs little.
    static constexpr int kept_limit = 1000;

    // Adds a finding; `format` is printf-style. The text is cut at its room.
    void add(std::uint32_t offset, std::int32_t chunk, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 4, 5)))
#endif
        ;

    void clear()
    {
        kept_.clear();
        dropped_ = 0;
    }
    int count() const
    {
        return kept_.count() + dropped_;
    }
    int kept_count() const
    {
        return kept_.count();
    }
    const FileProblem& at(int index) const
    {
        return kept_.at(index);
    }

private:
    Array<FileProblem> kept_;
    int dropped_ = 0;
};
