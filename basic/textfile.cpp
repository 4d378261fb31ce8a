/*
 * Delivers lines from either a disk file or a caller's memory block, with the same rules for both.
 * `read_line` takes its bytes from `get` and may return one through `unget`; `tell` and `seek`
 * work in raw byte offsets. At most one source is set at a time, since both ways of opening close
 * the previous one first.
 */
#include "basic/textfile.h"

#include "platform/paths.h"

#include <cstring>

bool TextFile::open(const String& name)
{
    close();
    const char* text = name.chars();
    if (!text || !*text)
        return false;
    // Binary mode underneath: the carriage returns are dropped here, the way the system's
    // text mode does it, so offsets stay byte offsets.
    file_ = std::fopen(platform::native_path(text).c_str(), "rb");
    return file_ != nullptr;
}

void TextFile::open_block(const char* data, std::int64_t size)
{
    close();
    // A non-null pointer even for null data, so the stream counts as open and simply has no lines.
    block_ = data ? data : "";
    block_size_ = data && size > 0 ? size : 0;
    block_position_ = 0;
}

void TextFile::close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    block_ = nullptr;
    block_size_ = 0;
    block_position_ = 0;
    at_end_mark_ = false;
}

int TextFile::get()
{
    constexpr int end_mark = 0x1A;
    if (at_end_mark_)
        return EOF;
    int c = EOF;
    if (file_)
        c = std::getc(file_);
    else if (block_ && block_position_ < block_size_)
        c = static_cast<unsigned char>(block_[block_position_++]);
    if (c == end_mark)
    {
        at_end_mark_ = true;
        return EOF;
    }
    return c;
}

void TextFile::unget(int c)
{
    // At the end no byte was handed out, so stepping back would repeat an earlier one.
    if (c == EOF)
        return;
    if (file_)
        std::ungetc(c, file_);
    else if (block_position_ > 0)
        --block_position_;
}

bool TextFile::read_line(String& line)
{
    if (!is_open())
        return false;
    char buffer[max_line + 1];
    int n = 0;
    bool stored_all = true;
    int c = get();
    if (c == EOF)
        return false;
    for (; c != EOF; c = get())
    {
        if (c == '\r')
        {
            // A carriage return not followed by a line feed is kept as text, and the byte after it
            // goes back to be examined in its own right.
            int following = get();
            if (following == '\n')
                break;
            unget(following);
        }
        else if (c == '\n')
        {
            break;
        }
        if (c == '\0')
            stored_all = false;
        if (stored_all && n < max_line)
            buffer[n++] = static_cast<char>(c);
        else
            stored_all = false;
    }
    buffer[n] = '\0';
    line.assign(buffer);
    return true;
}

std::int64_t TextFile::tell() const
{
    if (file_)
        return std::ftell(file_);
    return block_ ? block_position_ : -1;
}

bool TextFile::seek(std::int64_t offset)
{
    if (offset < 0)
        return false;
    // Without this, `get` would keep reporting the end after a move back before the Ctrl-Z.
    at_end_mark_ = false;
    if (file_)
        return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
    if (!block_)
        return false;
    block_position_ = offset < block_size_ ? offset : block_size_;
    return true;
}
