/*
 * Opens files by translated name and, for plain text reading, puts a translating stream in front
 * of the raw one. The caller's stream gets its bytes through read_text, repositions through
 * seek_text, and on fclose runs close_text, which closes the raw file and frees the shared
 * TextReader. Other modes go straight to fopen.
 */
#include "platform/openfile.h"

#include "platform/paths.h"

#include <cstring>
#include <stdio.h>
#include <string>
#include <sys/types.h>

namespace platform
{

namespace
{

// The raw stream under a text-mode reader.
struct TextReader
{
    std::FILE* raw;
    bool ended; // a Ctrl-Z was read: nothing more comes
};

ssize_t read_text(void* cookie, char* out, size_t size)
{
    TextReader* reader = static_cast<TextReader*>(cookie);
    size_t count = 0;
    while (count < size && !reader->ended)
    {
        int c = std::getc(reader->raw);
        if (c == EOF)
            break;
        if (c == 0x1A)
        {
            reader->ended = true;
            break;
        }
        if (c == '\r')
        {
            // The byte after a CR is read at once, so a pair is never split between two calls. A
            // byte other than LF goes back, so CR CR LF yields CR LF.
            int next = std::getc(reader->raw);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, reader->raw);
        }
        out[count++] = static_cast<char>(c);
    }
    // Bytes read before a failure are delivered first; -1 is returned only when there are none to
    // give.
    if (count == 0 && std::ferror(reader->raw))
        return -1;
    return static_cast<ssize_t>(count);
}

int seek_text(void* cookie, off64_t* offset, int whence)
{
    TextReader* reader = static_cast<TextReader*>(cookie);
    if (std::fseek(reader->raw, static_cast<long>(*offset), whence) != 0)
        return -1;
    // Lets the text before a Ctrl-Z be read again after seeking back.
    reader->ended = false;
    *offset = std::ftell(reader->raw);
    return 0;
}

int close_text(void* cookie)
{
    TextReader* reader = static_cast<TextReader*>(cookie);
    int result = std::fclose(reader->raw);
    delete reader;
    return result;
}

} // namespace

std::FILE* open_file(const char* name, const char* mode)
{
    if (!name || !mode)
        return nullptr;
    std::string path = native_path(name);
    bool binary = std::strchr(mode, 'b') != nullptr;
    bool text_read = !binary && mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
    if (!text_read)
        return std::fopen(path.c_str(), mode);

    std::FILE* raw = std::fopen(path.c_str(), "rb");
    if (!raw)
        return nullptr;
    cookie_io_functions_t functions{read_text, nullptr, seek_text, close_text};
    TextReader* reader = new TextReader{raw, false};
    std::FILE* text = fopencookie(reader, "r", functions);
    // No stream took over the reader, so close_text will not run and both objects must be released
    // here.
    if (!text)
    {
        std::fclose(raw);
        delete reader;
    }
    return text;
}

} // namespace platform
