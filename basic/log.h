#pragma once
// The log: indented text lines written to a main file and to its auxiliary companion. The
// run-time reporter writes every message it raises to the auxiliary stream of the current log.
//
// Every operation works on the selected stream: the auxiliary one (its file, name and indent)
// while flag 8 is set, otherwise the main one. A line is one space per indent level, then the
// text, the second text when it is not empty, and the values, each after a single space:
//
//   floats       "%s[ %s]{ %f}"    0 to 7 values
//   unsigned     "%s[ %s]{ %u}"    0 to 7 values
//   signed       "%s[ %s]{ %d}"    0 to 7 values
//   hexadecimal  "%s[ %s]{ %04x}"  0 to 4 values
//
// and a line feed. The log is built disabled, with no names and no files, and writes nothing
// until `open` names a file. With flag 4 clear each line opens its file for appending and
// closes it again, so the file is complete after every line.
//
// File names are the program's own (the name given to `open` and the auxiliary name derived
// from it); nothing read from a file or from the user becomes a log file name.
#include "basic/alloc.h"
#include "basic/str.h"

#include <cstdint>
#include <cstdio>

class Log : public Allocated
{
public:
    enum Flags : std::int32_t
    {
        enabled = 1,
        keep_open = 4,          // both files stay open between lines
        auxiliary_selected = 8, // operations work on the auxiliary stream
    };

    static constexpr int max_values = 7;
    static constexpr int max_hex_values = 4;
    // A stream nested deeper than this drops its lines and reports once per variant.
    static constexpr int max_indent = 100;

    // Results of `open`.
    static constexpr int opened = 0;
    static constexpr int cannot_open = 6;

    // The values of the hexadecimal variant, apart from the unsigned ones by their type.
    struct HexValues
    {
        std::uint32_t value[max_hex_values];
    };

    Log() = default;
    virtual ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Closes the log, stores `flags` and, when `name` is not empty, opens the main file on it
    // and the auxiliary file on the derived name, appending when `append` is set and emptying
    // them otherwise; unless flag 4 is given both are closed again. Then the log is enabled.
    // Returns 0, or 6 when a file cannot be opened: then no file stays open and the log is
    // not enabled, whatever `flags` held.
    virtual int open(const String& name, std::int32_t flags, bool append);

    // Empties both files: an open one is reopened empty, a closed one with a name is created
    // empty and closed again. Then flushes.
    virtual void restart();

    // Flushes both open files.
    virtual void flush();

    // "BEGIN " + label at the current depth (nothing for an empty label), then one level deeper.
    virtual void begin(const String& label);

    // One level shallower, then "END " + label (nothing for an empty label). An end at depth 0
    // says "UNBALANCED BEGINS AND ENDS!!" on the debugger output, keeps the depth at 0 and
    // writes no line.
    virtual void end(const String& label);

    // One line with the first `n` values (n is taken into 0..7, or 0..4 for hexadecimal);
    // `values` must hold at least that many. An empty `text2` leaves out its field.
    virtual void say(const String& text, const String& text2, const float* values, int n);
    virtual void say(const String& text, const String& text2, const std::uint32_t* values, int n);
    virtual void say(const String& text, const String& text2, const std::int32_t* values, int n);
    virtual void say(const String& text, const String& text2, const HexValues& values, int n);

    virtual void reserved_1() {}
    virtual void reserved_2() {}

    // Whether lines may be written at all; always yes.
    virtual bool may_write() const { return true; }

    // The text alone on a line.
    void say(const String& text);

    // Closes both files, empties both names and clears the flags and both indents.
    void close();

    void select_auxiliary() { flags_ |= auxiliary_selected; }
    void deselect_auxiliary() { flags_ &= ~auxiliary_selected; }
    void enable() { flags_ |= enabled; }

    // The reporter's hook: `text` as one line of the auxiliary stream. The selection the caller
    // had is restored afterwards. A line dropped here for depth is not reported again, so a
    // report can never lead back into itself.
    void say_auxiliary(const String& text);

    std::int32_t flags() const { return flags_; }
    const String& main_name() const { return main_name_; }
    const String& auxiliary_name() const { return auxiliary_name_; }
    int main_indent() const { return main_indent_; }
    int auxiliary_indent() const { return auxiliary_indent_; }
    bool main_file_open() const { return main_file_ != nullptr; }
    bool auxiliary_file_open() const { return auxiliary_file_ != nullptr; }

    // The companion of a main name: "game.log" gives "game_aux.log", "game" gives "game_aux.";
    // only a "." in the file's own name, not in a folder name, starts an extension.
    static String derive_auxiliary_name(const String& main_name);

private:
    struct Stream
    {
        std::FILE*& file;
        const String& name;
        std::int32_t& indent;
    };

    enum class Variant
    {
        floats,
        unsigned_values,
        signed_values,
        hexadecimal
    };

    Stream selected();
    // Steps 1 to 4 of every line: the depth check, the write check and the file. Returns the
    // stream's file ready for the line, or null when nothing is to be written.
    std::FILE* prepare_line(Variant variant, Stream& stream);
    void write_texts(std::FILE* file, const Stream& stream, const String& text, const String& text2);
    void finish_line(std::FILE* file, Stream& stream);

    std::int32_t flags_ = 0;
    std::FILE* auxiliary_file_ = nullptr;
    std::FILE* main_file_ = nullptr;
    String auxiliary_name_;
    String main_name_;
    std::int32_t main_indent_ = 0;
    std::int32_t auxiliary_indent_ = 0;
    bool in_report_hook_ = false;
};

// The process-wide current log, or null outside the start-up and shut-down of the module.
Log* current_log();
void set_current_log(Log* log);

// The process object of the log: builds the log and makes it the current one; destroys it.
void create_current_log();
void destroy_current_log();
