#include "host/import/assimp/assimploader.h"
#include "host/import/assimp/supervise.h"
#include "host/import/assimp/superviseresult.h"
#include "host/import/description/descriptionwire.h"
#include "host/import/description/sceneerror.h"

#include "platform/workers.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// What run_supervised gave: its bytes, or the text of what it threw.
struct Ending
{
    std::string bytes;
    std::string error;
    int exit_status = -1;
};

Ending supervise_named(const std::string& reader, const std::string& file,
                       const std::function<std::string()>& read, const SuperviseLimits& limits)
{
    Ending ending;
    try
    {
        ending.bytes = run_supervised(reader, file, read, limits);
    }
    catch (const SceneError& e)
    {
        ending.error = e.what();
    }
    catch (const ReaderExitStatus& e)
    {
        ending.exit_status = e.status();
    }
    return ending;
}

Ending supervise(const std::function<std::string()>& read, SuperviseLimits limits = {})
{
    return supervise_named("FBX", "hero.fbx", read, limits);
}

TEST(Supervise, AReaderThatSucceedsSendsItsDescriptionBack)
{
    source::Description d;
    d.path = "hero.fbx";
    d.nodes.resize(3);
    d.nodes[1].parent = 0;
    d.nodes[2].translation = {0.1f, -0.0f, 3e-39f};
    const std::string sent = source::encode_description(d);
    const Ending ending = supervise([&] { return sent; });
    EXPECT_EQ(ending.error, "");
    EXPECT_EQ(ending.bytes, sent);
    EXPECT_EQ(source::decode_description(ending.bytes, "hero.fbx").nodes.size(), 3u);
}

TEST(Supervise, EachWayAReaderCanFailBecomesOneLine)
{
    struct Case
    {
        const char* what;
        std::function<std::string()> read;
        std::string error;
    };
    const Case cases[] = {
        {"refuses the file", []() -> std::string { throw SceneError("hero.fbx: not an FBX file"); },
         "hero.fbx: not an FBX file"},
        {"throws something else", []() -> std::string { throw std::runtime_error("a library's complaint"); },
         "the FBX reader failed on hero.fbx: a library's complaint"},
        {"aborts", []() -> std::string { std::abort(); },
         "the FBX reader failed on hero.fbx: it crashed (Aborted)"},
        {"touches no memory of its own",
         []() -> std::string
         {
             std::raise(SIGSEGV);
             return "";
         },
         // A sanitizer turns the fault into an abort of its own: the signal may differ.
         "the FBX reader failed on hero.fbx: it crashed ("},
        {"leaves with another status", []() -> std::string { _exit(1); },
         "the FBX reader failed on hero.fbx: it crashed (exit status 1)"},
    };
    for (const Case& c : cases)
    {
        const std::string error = supervise(c.read).error;
        if (c.error.back() == '(')
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
        else
            EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(Supervise, AReaderThatHangsIsStoppedAtTheTimeLimit)
{
    SuperviseLimits limits;
    limits.timeout_seconds = 1;
    const Ending ending = supervise(
        []() -> std::string
        {
            for (;;)
                pause();
        },
        limits);
    EXPECT_EQ(ending.error, "the FBX reader failed on hero.fbx: took longer than 1 s");
}

TEST(Supervise, AReaderThatGrowsWithoutBoundRunsOutOfMemory)
{
    if (!reader_memory_limit_supported())
        GTEST_SKIP() << "the memory limit is off in sanitizer builds (their shadow memory trips it)";
    SuperviseLimits limits;
    limits.max_memory_bytes = uint64_t(1) << 30;
    const Ending ending = supervise(
        []() -> std::string
        {
            std::vector<std::unique_ptr<char[]>> blocks;
            for (;;)
            {
                blocks.emplace_back(new char[64 << 20]);
                std::memset(blocks.back().get(), 1, 64 << 20);
            }
        },
        limits);
    EXPECT_EQ(ending.error, "the FBX reader failed on hero.fbx: ran out of memory");
}

TEST(Supervise, TheSystemsOwnExitThreePassesThrough)
{
    EXPECT_EQ(supervise([]() -> std::string { _exit(3); }).exit_status, 3);
}

TEST(Supervise, WhatTheReaderPrintsIsKeptFromTheUser)
{
    // The host's own words still in its buffer reach its own output once, not the reader's.
    std::printf("the host's words, not yet flushed\n");
    std::string diagnostics;
    const std::string bytes = run_supervised(
        "FBX", "hero.fbx",
        []
        {
            std::fputs("assimp: a complaint\n", stderr);
            std::printf("and some output\n");
            std::fflush(stdout);
            return std::string("R");
        },
        {}, &diagnostics);
    EXPECT_EQ(bytes, "R");
    EXPECT_EQ(diagnostics, "assimp: a complaint\nand some output\n");
}

// SIGTERM and SIGINT to the host reach the reader's child, and the host ends by them too.
TEST(Supervise, SignalsToTheHostArePassedOnToTheReader)
{
    for (int number : {SIGTERM, SIGINT})
    {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t host = fork();
        if (host == 0)
        {
            close(ready[0]);
            run_supervised("FBX", "hero.fbx",
                           [&]() -> std::string
                           {
                               const pid_t self = getpid();
                               (void)!write(ready[1], &self, sizeof self);
                               for (;;)
                                   pause();
                           },
                           {});
            _exit(0);
        }
        close(ready[1]);
        pid_t reader = 0;
        ASSERT_EQ(read(ready[0], &reader, sizeof reader), static_cast<ssize_t>(sizeof reader));
        close(ready[0]);
        kill(host, number);
        int status = 0;
        ASSERT_EQ(waitpid(host, &status, 0), host);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << strsignal(number) << " " << status;
        // The host reaped its reader before it ended: no process of that number is left.
        const bool left = reader > 0 && kill(reader, 0) == 0;
        EXPECT_FALSE(left) << strsignal(number);
        if (left)
            kill(reader, SIGKILL); // never leave one behind, even when the test fails
    }
}

// The host goes on once the whole result is there: it does not wait for the child's pipe to
// close (after a large heap is torn down), here held open by a process the reader left. The
// reader's child is reaped at the next supervised read.
TEST(Supervise, TheHostGoesOnOnceTheWholeResultHasArrived)
{
    int release[2], child_pid[2];
    ASSERT_EQ(pipe(release), 0);
    ASSERT_EQ(pipe(child_pid), 0);
    SuperviseLimits limits;
    limits.timeout_seconds = 2; // a host that waited for the pipe to close would time out
    std::string diagnostics;
    const std::string bytes = run_supervised(
        "FBX", "hero.fbx",
        [&]
        {
            const pid_t self = getpid();
            (void)!write(child_pid[1], &self, sizeof self);
            std::fputs("assimp: said first\n", stderr);
            if (fork() == 0)
            {
                // Holds every pipe the reader has until the test lets it go.
                close(release[1]);
                char byte;
                (void)!read(release[0], &byte, 1);
                _exit(0);
            }
            return std::string(3 << 20, 'd'); // more than the pipe holds at once
        },
        limits, &diagnostics);
    close(release[1]);
    EXPECT_EQ(bytes, std::string(3 << 20, 'd'));
    EXPECT_EQ(diagnostics, "assimp: said first\n");

    pid_t reader = 0;
    ASSERT_EQ(read(child_pid[0], &reader, sizeof reader), static_cast<ssize_t>(sizeof reader));
    close(child_pid[0]), close(child_pid[1]), close(release[0]);
    EXPECT_EQ(supervise([] { return std::string("next"); }).bytes, "next");
    EXPECT_EQ(waitpid(reader, nullptr, WNOHANG), -1) << "the first reader's child is not reaped";
    EXPECT_EQ(errno, ECHILD);
}

// The result's frame is read as it arrives: a count that claims more than came (a child
// whose memory the reader damaged) is an incomplete result, and nothing that size is made.
TEST(Supervise, AResultThatEndsBeforeItsCountIsIncomplete)
{
    struct Case
    {
        std::string sent;
        bool complete;
    };
    const uint64_t huge = uint64_t(1) << 40, three = 3;
    const auto frame = [](char outcome, uint64_t count)
    { return std::string(1, outcome) + std::string(reinterpret_cast<const char*>(&count), 8); };
    const Case cases[] = {
        {frame('R', three) + "abc", true},
        {frame('R', 0), true},
        {frame('R', three) + "ab", false},
        {frame('R', huge) + std::string(1000, 'x'), false},
        {"R\1\0", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        int result[2], printed[2];
        ASSERT_EQ(pipe(result), 0);
        ASSERT_EQ(pipe(printed), 0);
        ASSERT_EQ(write(result[1], c.sent.data(), c.sent.size()), static_cast<ssize_t>(c.sent.size()));
        close(result[1]), close(printed[1]);
        const supervised::Collected got = supervised::collect(result[0], printed[0], 5);
        close(result[0]), close(printed[0]);
        EXPECT_EQ(got.complete, c.complete) << c.sent.size();
        EXPECT_FALSE(got.timed_out);
        EXPECT_LT(got.bytes.capacity(), size_t(64) << 20);
        if (c.complete)
        {
            EXPECT_EQ(got.bytes, c.sent.substr(9));
        }
    }
}

// The damaged third-party files that took the whole process down, read by today's Assimp
// importer under supervision: each ends as one line, and this process goes on.
TEST(Supervise, TheDamagedFbxAndColladaFilesEndAsOneLine)
{
    const std::string data = quorv_test::testdata_dir();
    if (data.empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    struct Case
    {
        const char* reader;
        const char* file;
        bool grows; // needs the memory limit, which sanitizer builds cannot have
    };
    const Case cases[] = {{"FBX", "bad/maya-sausage-bytes-changed.fbx", false},
                          {"COLLADA", "bad/box-nested-animation-one-byte-changed.dae", true}};
    for (const Case& c : cases)
    {
        if (c.grows && !reader_memory_limit_supported())
        {
            std::printf("skipped %s: it grows past 4 GB, and sanitizer builds have no memory limit\n",
                        c.file);
            continue;
        }
        const std::string path = data + "/" + c.file;
        SuperviseLimits limits;
        limits.max_memory_bytes = uint64_t(2) << 30;
        limits.timeout_seconds = 100;
        const Ending ending = supervise_named(
            c.reader, path,
            [&]
            {
                read_scene_through_assimp(path);
                return std::string("imported");
            },
            limits);
        EXPECT_EQ(ending.bytes, "") << c.file;
        EXPECT_NE(ending.error, "") << c.file;
        EXPECT_EQ(ending.error.find('\n'), std::string::npos) << ending.error;
        std::printf("%s: %s\n", c.file, ending.error.c_str());
    }
}

// The pool lent for an export may have started its threads before a read (an earlier loop of
// the run); they end before the reader's child is forked, so the read works, and start again
// for the next loop.
TEST(Supervise, AReadAfterTheLentPoolsThreadsStartedWorks)
{
    const std::string data = quorv_test::testdata_dir();
    if (data.empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    platform::WorkerPool pool(2);
    const platform::PoolLoan loan(pool);
    std::vector<int> done(4);
    auto mark = [](void* context, size_t part) { (*static_cast<std::vector<int>*>(context))[part] += 1; };
    pool.run(done.size(), mark, &done);
    const std::string path = data + "/ozz/pab/skeleton.fbx";
    const Ending ending = supervise(
        [&]
        {
            read_scene_through_assimp(path);
            return std::string("imported");
        });
    EXPECT_EQ(ending.error, "");
    EXPECT_EQ(ending.bytes, "imported");
    pool.run(done.size(), mark, &done);
    EXPECT_EQ(done, std::vector<int>(4, 2));
}

} // namespace
