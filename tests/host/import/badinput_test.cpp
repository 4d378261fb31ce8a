// Files the importer refuses: each gives one line naming the file and what is wrong.
#include "host/import/sceneloader.h"
#include "host/tools/sceneinfo.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

// The path is joined to QUORV_SOURCE_DIR at compile time, so the build must define that macro as a
// string; the walker is then found from whatever directory the tests run in.
const std::string kWalker = std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb";

// A minimal glTF whose only buffer is at uri.
std::string gltf_with_buffer(const std::string& uri)
{
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"name": "Empty"}],)"
           R"( "buffers": [{"uri": ")" +
           uri + R"(", "byteLength": 4}]})";
}

// Gives the message of the SceneError that the import throws, or "(imported)" when it succeeds.
// That text holds none of the fragments the tests look for, so an unexpected success fails their
// checks. An exception of another type passes through and fails the test.
std::string refusal(const std::string& path, const ImportOptions& options = {})
{
    ImportReport report;
    try
    {
        import_scene_file(path, options, report);
    }
    catch (const SceneError& error)
    {
        return error.what();
    }
    return "(imported)";
}

TEST(ImportBadInput, EachRefusalNamesTheFileAndTheFault)
{
    quorv_test::TempDir dir;
    const std::string walker = quorv_test::read_file(kWalker);
    ASSERT_FALSE(walker.empty());
    // The folder has to exist before files are written into it. outside.bin is a real file of the
    // four bytes that byteLength asks for, so the cases pointing at it can be refused for its
    // place and not for being absent or short.
    std::filesystem::create_directory(dir.file("scene"));
    quorv_test::write_file(dir.file("outside.bin"), "abcd");
    quorv_test::write_file(dir.file("scene/inside.bin"), "abcd");

    struct Case
    {
        std::string path;
        std::string bytes; // written first unless empty
        std::string expected;
    };
    // Ten bytes cut the walker inside the 12-byte header of a binary glTF, while half of it keeps
    // the header and loses data, hence two different messages. "%2E%2E" is ".." percent-encoded,
    // so the uri must be decoded before its folder is judged.
    const std::vector<Case> cases = {
        {dir.file("missing.glb"), "", "no such file"},
        {dir.file("character.obj"), "o thing\n", "unknown scene format \".obj\""},
        {dir.file("truncated.glb"), walker.substr(0, walker.size() / 2), "truncated"},
        {dir.file("cut-header.glb"), walker.substr(0, 10), "not a binary glTF file"},
        {dir.file("garbage.glb"), std::string(64, 'x'), "not a binary glTF file"},
        {dir.file("garbage.fbx"), std::string(200, 'x'), "cannot be read as FBX"},
        {dir.file("broken.gltf"), "{\"asset\": ", "not valid JSON"},
        {dir.file("scene/up.gltf"), gltf_with_buffer("../outside.bin"), "lies outside the scene's folder"},
        {dir.file("scene/escaped.gltf"), gltf_with_buffer("%2E%2E/outside.bin"),
         "lies outside the scene's folder"},
        {dir.file("scene/absolute.gltf"), gltf_with_buffer(dir.file("outside.bin")),
         "lies outside the scene's folder"},
        {dir.file("scene/scheme.gltf"), gltf_with_buffer("file:///etc/hostname"),
         "lies outside the scene's folder"},
        {dir.file("scene/lost.gltf"), gltf_with_buffer("lost.bin"), "'lost.bin' is missing"},
        // A NUL from the file is written \x00, not the end of the message.
        {dir.file("scene/nul.gltf"), gltf_with_buffer("ab\\u0000cd.bin"), "'ab\\x00cd.bin' lies outside"},
    };
    for (const Case& c : cases)
    {
        // Empty bytes mean the file is not created, which is what the missing.glb case needs.
        if (!c.bytes.empty())
            quorv_test::write_file(c.path, c.bytes);
        const std::string what = refusal(c.path);
        // Searching backwards from position 0 can match only at the very start, so this demands
        // that the message begins with the path.
        EXPECT_EQ(what.rfind(c.path + ": ", 0), 0u) << what;
        EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
}

// The walker with one field of its JSON chunk changed in place (same length).
std::string walker_with(const std::string& walker, const std::string& from, const std::string& to)
{
    std::string bytes = walker;
    const size_t at = bytes.find(from);
    // A change of length would shift the bytes behind it and belie the lengths stored in the file,
    // so the import could fail for that instead of the intended fault. Unequal lengths, or text
    // that does not occur, give an empty string. Otherwise the first occurrence alone is changed.
    if (at == std::string::npos || from.size() != to.size())
        return std::string();
    bytes.replace(at, from.size(), to);
    return bytes;
}

// Corrupt documents are refused with the fault named, before anything is read from them.
TEST(ImportBadInput, ACorruptGltfDocumentIsRefused)
{
    quorv_test::TempDir dir;
    const std::string walker = quorv_test::read_file(kWalker);
    struct Case
    {
        const char* from;
        const char* to;
        const char* expected;
    };
    // Each edit breaks one relation. With 312 changed to 311 in one place, another attribute still
    // has 312 elements and the two disagree; accessor 99 does not exist; a child list starting
    // with 1 instead of 2 gives a node a second parent.
    const Case cases[] = {
        {"\"count\":468", "\"count\":968", "past the end of buffer view"},
        {"\"count\":312", "\"count\":311", "has 312 elements, the others 311"},
        {"\"inverseBindMatrices\":12", "\"inverseBindMatrices\":99", "names no entry of 'accessors'"},
        {"\"children\":[2", "\"children\":[1", "has more than one parent"},
    };
    for (const Case& c : cases)
    {
        const std::string bytes = walker_with(walker, c.from, c.to);
        // Stops when the walker could not be read or no longer contains the text to change, before
        // an empty file is mistaken for a corrupt one.
        ASSERT_FALSE(bytes.empty()) << c.from;
        const std::string path = dir.file("corrupt.glb");
        quorv_test::write_file(path, bytes);
        const std::string what = refusal(path);
        EXPECT_EQ(what.rfind(path + ": ", 0), 0u) << what;
        EXPECT_NE(what.find(c.expected), std::string::npos) << c.from << ": " << what;
    }
}

TEST(ImportBadInput, AFileInsideTheFolderIsRead)
{
    quorv_test::TempDir dir;
    std::filesystem::create_directory(dir.file("scene"));
    quorv_test::write_file(dir.file("scene/inside.bin"), "abcd");
    // The same document as in the refused cases, now with a uri that stays in the folder, so the
    // check on the folder is shown to let a proper neighbour through.
    quorv_test::write_file(dir.file("scene/ok.gltf"), gltf_with_buffer("inside.bin"));
    // No skin: it imports (for the report to say so) and an export is refused.
    ImportReport report;
    auto scene = import_scene_file(dir.file("scene/ok.gltf"), ImportOptions{}, report);
    EXPECT_THROW(require_skinned_mesh(dir.file("scene/ok.gltf"), *scene), SceneError);
}

TEST(ImportBadInput, AClipThatDoesNotExistIsRefused)
{
    // The walker has two clips, and neither 2 nor -1 may pick one of them; "walk" shows that names
    // are matched with their case. The refusal must also list the names that would do.
    for (const char* clip : {"Run", "2", "-1", "walk"})
    {
        ImportOptions options;
        options.clip = clip;
        const std::string what = refusal(kWalker, options);
        EXPECT_NE(what.find(kWalker + ": no clip '" + clip + "'"), std::string::npos) << what;
        EXPECT_NE(what.find("'Walk', 'Idle'"), std::string::npos) << what;
    }
}

} // namespace
