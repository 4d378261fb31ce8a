/*
 * Turns text and values into indented lines in one of two files. Each say that takes values
 * follows one path: selected binds references to the chosen stream's file, name and indent,
 * prepare_line decides whether to write and supplies the file, and finish_line ends the line and
 * may close the file. Through those references, a file opened or closed on the way and an indent
 * changed by begin or end land directly in the Log's members. A call to open must come first,
 * because it supplies the file names.
 */
#include "basic/log.h"

#include "basic/runtimereporter.h"
#include "platform/debugoutput.h"
#include "platform/openfile.h"

namespace
{

constinit Log* g_current_log = nullptr;

// The depth check's sites, one turned-off flag each. Their line numbers are fixed, so a report
// names the same site whatever the layout of this file.
struct DepthSite
{
    int line;
    bool turned_off;
};
constinit DepthSite g_float_site = {161, false};
constinit DepthSite g_unsigned_site = {229, false};
constinit DepthSite g_signed_site = {299, false};
constinit DepthSite g_hex_site = {368, false};
constinit DepthSite g_begin_site = {432, false};

const char depth_message[] = "Log::say indent exceeds 100. PLEASE NOTIFY KPW!";
const char source_path[] = "basic/log";

void report_depth(DepthSite& site)
{
    report_failed_check(depth_message, site.line, source_path, site.turned_off, RunTimeReporter::error);
}

// The log's modes are those of a text-mode stream ("wt", "a+t", "at"); here text and binary
// are the same, so the "t" is left out.
std::FILE* open_file(const String& name, const char* mode)
{
    if (name.is_empty())
        return nullptr;
    return platform::open_file(name.chars(), mode);
}

// Takes the pointer by reference so that the owner's copy becomes null, which prepare_line and
// restart read as "closed".
void close_file(std::FILE*& file)
{
    if (file)
        std::fclose(file);
    file = nullptr;
}

// With a limit of 7, a count of -2 becomes 0 and 9 becomes 7, so a bad count cannot run past the
// variant's limit.
int clamp_count(int n, int most)
{
    return n < 0 ? 0 : n > most ? most : n;
}

} // namespace

Log::~Log()
{
    close();
}

String Log::derive_auxiliary_name(const String& main_name)
{
    // The extension is that of the file's own name: a "." in a folder name (".\game",
    // "run.d/game") is not one, or the companion would land in another folder.
    int separator = main_name.find_last('/');
    // Both slash styles count, and the later one ends the folder part. In "run.d/game" the dot
    // comes before the slash, so nothing is removed and the result is "run.d/game_aux.".
    int backslash = main_name.find_last('\\');
    if (backslash > separator)
        separator = backslash;
    String name(main_name);
    if (main_name.find_last('.', 1, -1) > separator)
        name.remove_extension();
    name.append("_aux");
    name.append('.');
    if (main_name.find_last('.') > separator)
        name.append(main_name.extension());
    return name;
}

int Log::open(const String& name, std::int32_t flags, bool append)
{
    // This clears flags, names and indents, so the new flags must be stored after it.
    close();
    flags_ = flags;
    if (name.is_set())
    {
        main_name_ = name;
        auxiliary_name_ = derive_auxiliary_name(name);
        const char* mode = append ? "a+" : "w";
        main_file_ = open_file(main_name_, mode);
        auxiliary_file_ = open_file(auxiliary_name_, mode);
        if (!main_file_ || !auxiliary_file_)
        {
            close_file(main_file_);
            close_file(auxiliary_file_);
            flags_ &= ~enabled;
            return cannot_open;
        }
        // Even without keep_open both files have been opened once by now, which proves that they
        // can be. Lines reopen them with "a", so what is already there stays.
        if (!(flags_ & keep_open))
        {
            close_file(main_file_);
            close_file(auxiliary_file_);
        }
    }
    enable();
    return opened;
}

void Log::close()
{
    close_file(main_file_);
    close_file(auxiliary_file_);
    main_name_.clear();
    auxiliary_name_.clear();
    flags_ = 0;
    main_indent_ = 0;
    auxiliary_indent_ = 0;
}

// Works whatever the flags say, even on a disabled log. A stream without a name is passed over,
// because open_file returns null for it.
void Log::restart()
{
    struct
    {
        std::FILE*& file;
        const String& name;
    } streams[] = {{main_file_, main_name_}, {auxiliary_file_, auxiliary_name_}};
    for (auto& stream : streams)
    {
        if (stream.file)
        {
            close_file(stream.file);
            stream.file = open_file(stream.name, "w");
        }
        else if (std::FILE* emptied = open_file(stream.name, "w"))
            std::fclose(emptied);
    }
    flush();
}

void Log::flush()
{
    if (main_file_)
        std::fflush(main_file_);
    if (auxiliary_file_)
        std::fflush(auxiliary_file_);
}

Log::Stream Log::selected()
{
    if (flags_ & auxiliary_selected)
        return Stream{auxiliary_file_, auxiliary_name_, auxiliary_indent_};
    return Stream{main_file_, main_name_, main_indent_};
}

// The depth check comes before the enabled check, so a disabled log still reports nesting that is
// too deep. Indent 100 is accepted, 101 is not. The variant's number indexes the sites, so their
// order must match the enumerators of Variant.
std::FILE* Log::prepare_line(Variant variant, Stream& stream)
{
    if (stream.indent > max_indent)
    {
        // Inside the reporter's own line a report would only come back here.
        if (!in_report_hook_)
        {
            DepthSite* sites[] = {&g_float_site, &g_unsigned_site, &g_signed_site, &g_hex_site};
            report_depth(*sites[static_cast<int>(variant)]);
        }
        return nullptr;
    }
    if (!may_write() || !(flags_ & enabled))
        return nullptr;
    if (!stream.file)
        stream.file = open_file(stream.name, "a");
    return stream.file;
}

void Log::write_texts(std::FILE* file, const Stream& stream, const String& text, const String& text2)
{
    for (int i = 0; i < stream.indent; ++i)
        std::fputc(' ', file);
    if (text.is_set())
        std::fputs(text.chars(), file);
    if (text2.is_set())
    {
        std::fputc(' ', file);
        std::fputs(text2.chars(), file);
    }
}

// With keep_open the line may wait in the stdio buffer until a flush or close. Otherwise closing
// writes it out and nulls the member, so the next line opens the file anew.
void Log::finish_line(std::FILE* file, Stream& stream)
{
    std::fputc('\n', file);
    if (!(flags_ & keep_open))
        close_file(stream.file);
}

void Log::say(const String& text, const String& text2, const float* values, int n)
{
    Stream stream = selected();
    std::FILE* file = prepare_line(Variant::floats, stream);
    if (!file)
        return;
    write_texts(file, stream, text, text2);
    for (int i = 0; i < clamp_count(n, max_values); ++i)
        std::fprintf(file, " %f", static_cast<double>(values[i]));
    finish_line(file, stream);
}

void Log::say(const String& text, const String& text2, const std::uint32_t* values, int n)
{
    Stream stream = selected();
    std::FILE* file = prepare_line(Variant::unsigned_values, stream);
    if (!file)
        return;
    write_texts(file, stream, text, text2);
    for (int i = 0; i < clamp_count(n, max_values); ++i)
        std::fprintf(file, " %u", static_cast<unsigned>(values[i]));
    finish_line(file, stream);
}

void Log::say(const String& text, const String& text2, const std::int32_t* values, int n)
{
    Stream stream = selected();
    std::FILE* file = prepare_line(Variant::signed_values, stream);
    if (!file)
        return;
    write_texts(file, stream, text, text2);
    for (int i = 0; i < clamp_count(n, max_values); ++i)
        std::fprintf(file, " %d", static_cast<int>(values[i]));
    finish_line(file, stream);
}

void Log::say(const String& text, const String& text2, const HexValues& values, int n)
{
    Stream stream = selected();
    std::FILE* file = prepare_line(Variant::hexadecimal, stream);
    if (!file)
        return;
    write_texts(file, stream, text, text2);
    // The 4 is a least width, not a limit: 0x1f gives "001f" and 0x12345 gives "12345".
    for (int i = 0; i < clamp_count(n, max_hex_values); ++i)
        std::fprintf(file, " %04x", static_cast<unsigned>(values.value[i]));
    finish_line(file, stream);
}

void Log::say(const String& text)
{
    // The array's type picks the signed overload, and with a count of 0 it is not read. A depth
    // report for a plain text line therefore names the signed site.
    const std::int32_t none[1] = {0};
    say(text, String::empty_constant(), none, 0);
}

void Log::begin(const String& label)
{
    // Written before the indent grows, while end writes after it shrinks, so a BEGIN and its END
    // share a column and the lines between them stand one space further in.
    if (label.is_set())
        say(String::constant("BEGIN ") + label);
    ++selected().indent;
    // Tests both indents, so a begin on a shallow stream reports too while the other one is deeper
    // than 100.
    if (main_indent_ > max_indent || auxiliary_indent_ > max_indent)
        report_depth(g_begin_site);
}

void Log::end(const String& label)
{
    Stream stream = selected();
    if (--stream.indent < 0)
    {
        platform::output_debug_string("UNBALANCED BEGINS AND ENDS!!\n");
        stream.indent = 0;
        return;
    }
    if (label.is_set())
        say(String::constant("END ") + label);
}

void Log::say_auxiliary(const String& text)
{
    bool was_selected = (flags_ & auxiliary_selected) != 0;
    // Saved rather than assumed false, so a nested call leaves the outer call's guard in place.
    bool was_in_hook = in_report_hook_;
    in_report_hook_ = true;
    select_auxiliary();
    say(text);
    if (!was_selected)
        deselect_auxiliary();
    in_report_hook_ = was_in_hook;
}

Log* current_log()
{
    return g_current_log;
}

void set_current_log(Log* log)
{
    g_current_log = log;
}

void create_current_log()
{
    if (!g_current_log)
        g_current_log = new Log;
}

void destroy_current_log()
{
    Log* log = g_current_log;
    // Cleared before the delete, so code asking for the current log during its destruction gets
    // null.
    g_current_log = nullptr;
    delete log;
}
