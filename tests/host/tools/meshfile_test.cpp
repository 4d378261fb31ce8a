// The engine-side reader of whole mesh files: what it reads from a whole file, which finding
// each damaged field gives (offset and chunk), and that no prefix of a file makes it read
// outside its block.
#include "filebytes.h"
#include "prefixreads.h"
#include "vornak/meshfile.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

using namespace tools_test;

// Some tests pass a temporary string and query `file` afterwards, so they rely on its results not
// pointing into `bytes`.
MeshFile::Status read(MeshFile& file, const std::string& bytes)
{
    return file.read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// One finding a line as offset/chunk: text, for instance "24/2: count 4 does not match...", to
// show what was found when a test fails.
std::string all_findings(const MeshFile& file)
{
    std::string out;
    for (int i = 0; i < file.problems().kept_count(); ++i)
        out += std::to_string(file.problems().at(i).offset) + "/" +
               std::to_string(file.problems().at(i).chunk) + ": " + file.problems().at(i).text + "\n";
    return out;
}

TEST(MeshFileReader, ReadsEveryChunkOfAWholeFile)
{
    const std::string bytes = one_triangle_mesh_file();
    // The damage table below patches fixed byte offsets, so a change in the builder's layout
    // should fail here first.
    ASSERT_EQ(bytes.size(), 243u);
    MeshFile file;
    ASSERT_EQ(read(file, bytes), MeshFile::read_whole) << all_findings(file);
    ASSERT_EQ(file.mesh_count(), 1);
    const MeshFileMesh& mesh = file.mesh(0);
    EXPECT_EQ(mesh.vertex_count, 3);
    EXPECT_TRUE(mesh.has_normals);
    EXPECT_TRUE(mesh.has_uvs);
    EXPECT_EQ(mesh.index_form, MeshIndexForm::plain);
    ASSERT_EQ(mesh.triangle_count, 1);
    // The file stores 2 1 0, and the corners must come back in that order, not turned or sorted.
    EXPECT_EQ(file.triangle(mesh, 0)[0], 2);
    EXPECT_EQ(file.triangle(mesh, 0)[2], 0);
    EXPECT_EQ(file.vertex(mesh, 1).position[0], 1.0f);
    // The builder writes 1 - y as the second coordinate, and vertex 2 has y = 1.
    EXPECT_EQ(file.vertex(mesh, 2).uv[1], 0.0f);
    ASSERT_EQ(mesh.bone_count, 1);
    EXPECT_STREQ(file.bone_name(file.bone(mesh.first_bone)), "Root");
    // The bone's offset is that of its chunk 6 header, not of the data chunk 7 inside it at 186.
    EXPECT_EQ(file.bone(0).offset, 178u);
    EXPECT_EQ(file.bone(0).vertex_count, 3);
}

// One patch of the whole file and the finding it must cause. The two offsets differ where the
// reader reports the start of a larger field or the chunk that holds it.
struct Damage
{
    const char* what;
    std::size_t at;       // the byte offset patched
    std::uint32_t value;  // the uint32 written there (a float's bits for floats)
    std::uint32_t offset; // the finding's offset
    std::int32_t chunk;   // and chunk
    const char* text;     // a part of its text
};

// Copies the bits rather than converting the value, so that a NaN or 0.5 can go through
// put_u32_at().
std::uint32_t bits(float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

TEST(MeshFileReader, EachDamagedFieldIsAFindingAtItsOffsetAndChunk)
{
    // Values are little-endian, so two 16-bit fields share one patch: 0x00010007 makes the first
    // index 7 and leaves the second at 1, and 0x00030001 keeps chunk id 1 but claims 3 sub-chunks.
    // Patching the rotation's w at 223 is reported at 211, where the quaternion starts. A bone cut
    // to 2 vertices leaves vertex 2 without an owner, which is reported on the mesh, chunk 1.
    const Damage damages[] = {
        {"a position count one too many", 24, 4, 24, 2, "count 4 does not match the 48 bytes"},
        {"a normal count short of the vertices", 84, 2, 84, 3, "count 2 does not match"},
        {"a position that is not a number", 28, bits(std::nanf("")), 28, 2, "1 floats not finite"},
        {"a triangle index past the vertices", 172, 0x00010007, 172, 5, "past the mesh's 3 vertices"},
        {"a name length past the bone data", 202, 200, 202, 7, "name length of 200"},
        {"a rotation that is not a unit quaternion", 223, bits(0.5f), 211, 7, "length is 0.5"},
        {"a fourth translation float other than the rotation's x", 239, bits(2.0f), 239, 7,
         "fourth translation"},
        {"a vertex run past the mesh", 198, 5, 178, 6, "vertices 0 to 4 past the mesh's 3 vertices"},
        {"a bone that owns too few vertices", 198, 2, 8, 1, "vertices 2 to 2 belong to no bone"},
        {"a chunk size past its parent", 16, 500, 16, 2, "size 500 does not fit"},
        {"a header that miscounts its sub-chunks", 12, 0x00030001, 8, 1, "counts 3 sub-chunks, 4 found"},
    };
    for (const Damage& damage : damages)
    {
        std::string bytes = one_triangle_mesh_file();
        put_u32_at(bytes, damage.at, damage.value);
        MeshFile file;
        EXPECT_EQ(read(file, bytes), MeshFile::has_problems) << damage.what;
        // One damage may cause further findings, so it is enough that the expected one is among
        // them, with offset, chunk and text all matching in the same finding.
        bool found = false;
        for (int i = 0; i < file.problems().kept_count(); ++i)
        {
            const FileProblem& problem = file.problems().at(i);
            found |= problem.offset == damage.offset && problem.chunk == damage.chunk &&
                     std::string(problem.text).find(damage.text) != std::string::npos;
        }
        EXPECT_TRUE(found) << damage.what << ", found:\n" << all_findings(file);
    }
}

TEST(MeshFileReader, RefusesWhatIsNoMeshFile)
{
    // Well formed, but its root holds an animation's chunk 8 where a mesh file has meshes and
    // bones.
    const std::string animation = parent(0, {parent(8, {key_list(1)})});
    const std::string not_a_root = parent(3, {});
    // The third is shorter than one 8-byte header; its length is given because the text contains
    // zero bytes.
    for (const std::string& bytes : {animation, not_a_root, std::string("\x07\0\0\0", 4), std::string()})
    {
        MeshFile file;
        EXPECT_EQ(read(file, bytes), MeshFile::unreadable);
        EXPECT_GT(file.problems().count(), 0);
    }
    // A root without children is no error, unlike the root with foreign content above.
    MeshFile empty;
    EXPECT_EQ(read(empty, parent(0, {})), MeshFile::read_whole) << "an export with nothing to write";
}

TEST(MeshFileReader, TurnsStripsAndMaterialGroupsIntoTriangles)
{
    MeshFile from_strip;
    ASSERT_EQ(read(from_strip, four_vertex_mesh_file(9, strip_indices())), MeshFile::read_whole)
        << all_findings(from_strip);
    const MeshFileMesh& s = from_strip.mesh(0);
    // Eight strip indices give six windows of three. 0 1 2 stays, 1 2 3 is odd and turns into 2 1
    // 3, and the other four repeat an index and drop out.
    ASSERT_EQ(s.triangle_count, 2);
    EXPECT_EQ(std::vector<int>(from_strip.triangle(s, 1), from_strip.triangle(s, 1) + 3),
              (std::vector<int>{2, 1, 3}));

    MeshFile from_groups;
    ASSERT_EQ(read(from_groups, four_vertex_mesh_file(5, grouped_indices())), MeshFile::read_whole)
        << all_findings(from_groups);
    const MeshFileMesh& g = from_groups.mesh(0);
    EXPECT_EQ(g.index_form, MeshIndexForm::grouped);
    // Group indices go through the vertex map: the second group's 3 4 5 look up 2 1 3 in the map 0
    // 1 2 2 1 3.
    ASSERT_EQ(g.triangle_count, 2);
    EXPECT_EQ(std::vector<int>(from_groups.triangle(g, 1), from_groups.triangle(g, 1) + 3),
              (std::vector<int>{2, 1, 3}));
}

TEST(MeshFileReader, BonesComeDepthFirstWithTheirParents)
{
    // Builds a chunk 6 with its data chunk first and the child bones after it, hence the count of
    // children plus one. The bones own no vertices because the mesh in this file has none.
    auto bone = [](const char* name, std::initializer_list<std::string> children)
    {
        std::string body = bone_data(0, 0, name, {0, 0, 0, 1}, {0, 0, 0});
        for (const std::string& child : children)
            body += child;
        return quorv_test::Bytes()
                   .header(std::uint32_t(body.size() + 8), 6, std::uint16_t(children.size() + 1))
                   .str() +
               body;
    };
    // C hangs below A, so depth first gives R A C B where breadth first would give R A B C. B
    // comes after C but has parent 0, so a parent is not simply the bone before.
    const std::string tree = bone("R", {bone("A", {bone("C", {})}), bone("B", {})});
    MeshFile file;
    ASSERT_EQ(read(file, parent(0, {parent(1, {}), tree})), MeshFile::read_whole) << all_findings(file);
    ASSERT_EQ(file.bone_count(), 4);
    const char* names[] = {"R", "A", "C", "B"};
    const int parents[] = {-1, 0, 1, 0};
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_STREQ(file.bone_name(file.bone(b)), names[b]);
        EXPECT_EQ(file.bone(b).parent, parents[b]);
    }
}

// Lengths 0 to 242 are each read twice. The file holds chunks 0 to 7, so the cuts fall inside
// headers, counts and data of all of them.
TEST(MeshFileReader, NoPrefixOfAFileIsReadPastItsEnd)
{
    tools_test::expect_no_prefix_read_whole<MeshFile>(one_triangle_mesh_file());
}

} // namespace
