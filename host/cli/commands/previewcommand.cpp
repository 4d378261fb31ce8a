// `quorv preview MESH -o SHEET.png`: draws the sheet, then writes the PNG under a fresh
// temporary name beside the output and renames it over the output only when it is whole, so
// a failure leaves the old picture or none, never half of one.
#include "host/cli/commands/toolcommands.h"
#include "host/cli/exitcodes.h"
#include "host/cli/messages.h"
#include "host/tools/png.h"
#include "host/tools/preview.h"
#include "host/tools/reportformat.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace
{

std::string folder_of(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

void write_picture(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // A short random name opened with O_EXCL and O_NOFOLLOW: nothing planted in the folder
    // can stand in for it.
    std::random_device entropy;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        temporary = folder_of(path) + "/.quorv-preview-" + std::to_string(entropy()) + ".tmp";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throw CommandError(exit_output_folder, path + ": cannot be written: " + std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size())
    {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    const int error = done < bytes.size() ? errno : ::fsync(fd) != 0 ? errno : 0;
    ::close(fd);
    if (error != 0 || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        const int reason = error != 0 ? error : errno;
        ::unlink(temporary.c_str());
        throw CommandError(exit_output_folder, path + ": cannot be written: " + std::strerror(reason));
    }
}

int run_preview_command(const Settings& settings)
{
    PreviewOptions options;
    options.mesh = settings.files.at(0);
    options.animation = settings.animation;
    options.frames = settings.frames;
    options.cell_width = settings.cell_width;
    options.cell_height = settings.cell_height;
    parse_sheet_view(settings.sheet_view, options.view);
    RgbImage sheet;
    ToolResult result = draw_preview(options, sheet);
    make_printable(result, false);
    for (const std::string& line : result.errors)
        print_error(line);
    if (result.status != 0)
        return result.status;
    const std::vector<std::uint8_t> png = encode_png(sheet);
    if (png.empty())
        throw CommandError(exit_export, settings.output + ": the picture could not be encoded");
    write_picture(settings.output, png);
    std::printf("%s: %d x %d pixels, %d %s\n", settings.output.c_str(), sheet.width, sheet.height,
                settings.animation.empty() ? 1 : settings.frames + 1,
                settings.animation.empty() ? "picture (the bind pose)"
                                           : "pictures (the bind pose, then the clip)");
    return exit_ok;
}
