#pragma once
// The platform's test driver wired to the test framework: a box the test did not script, or
// one scripted and never shown, fails the test.
#include "platform/debugoutput.h"
#include "platform/testdriver.h"

#include <gtest/gtest.h>

#include <string>

class ScriptedBoxes : public platform::TestDriver
{
public:
    ScriptedBoxes()
    {
        set_error_hook([](const std::string& problem) { ADD_FAILURE() << problem; });
    }
    ~ScriptedBoxes() override { EXPECT_EQ(problems(), ""); }
};

// Collects the debugger output while it lives.
class DebugOutput
{
public:
    DebugOutput() { platform::set_debug_sink(&DebugOutput::collect, this); }
    ~DebugOutput() { platform::set_debug_sink(nullptr, nullptr); }
    DebugOutput(const DebugOutput&) = delete;
    DebugOutput& operator=(const DebugOutput&) = delete;

    std::string text;

private:
    static void collect(const char* piece, void* context)
    {
        static_cast<DebugOutput*>(context)->text += piece;
    }
};
