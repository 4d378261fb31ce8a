#pragma once
// The exporter's debugger output, caught while an object of this class lives: kept line by
// line for the one-line reason of a failed export, and shown on standard error as it comes
// with --verbose.
#include <string>
#include <vector>

class DebugCapture
{
public:
    explicit DebugCapture(bool echo);
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    // Complete lines so far, and the unfinished last one, without their line ends.
    std::vector<std::string> lines() const;
    // Forgets what was caught (between two exports of one run).
    void clear();

    // The exporter's reason for a failure, in one line: its own messages ("QuorvExport: ..."
    // without that prefix) when there are any, else whatever came; the first says what went
    // wrong and the last what became of the export, so those two are given ("A; B"). Empty
    // when nothing came.
    std::string reason() const;

private:
    static void receive(const char* text, void* context);

    bool echo_;
    std::string text_;
    void (*previous_)(const char*, void*) = nullptr;
};
