/*
 * Walks a file's chunk tree once and turns it into meshes, then derives bone transforms and vertex
 * owners from the result. One ChunkReader is passed down through read_mesh_file, read_mesh and
 * read_bone, so its current position is shared state: each enter that succeeds is paired with a
 * leave before the next sibling is entered. A bone tree attaches to the latest mesh read, which
 * makes the order of root chunks matter. bind_worlds and vertex_owners work on the finished
 * structs alone and rely on the bone order read_bone produces.
 */
#include "meshfile.h"

#include "basic/chunkreader.h"
#include "quorvexport/animexport/animtest.h"

#include <cstring>
#include <gtest/gtest.h>

namespace real_assets
{

namespace
{

int32_t read_i32(const uint8_t* at)
{
    // Low byte first, whatever the host's byte order: 2C 01 00 00 gives 300. Each byte is widened
    // to unsigned before its shift, so a high top byte never shifts into a signed int's sign bit.
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

float read_f32(const uint8_t* at)
{
    const uint32_t bits = uint32_t(read_i32(at));
    float f;
    // Copying the bits keeps their pattern; a cast would convert the number, and a pointer cast
    // would break aliasing rules.
    std::memcpy(&f, &bits, 4);
    return f;
}

// The element count of a counted payload of `width` bytes per element; -1 when the payload
// does not hold exactly that many.
int32_t counted(const ChunkReader& reader, uint32_t width)
{
    if (reader.data_size() < 4)
        return -1;
    const int32_t count = read_i32(reader.data());
    // Three elements of 16 bytes need 4 + 48 = 52 bytes.
    if (count < 0 || reader.data_size() != 4u + width * uint32_t(count))
        return -1;
    return count;
}

void read_mesh(ChunkReader& reader, MeshFileMesh& mesh)
{
    while (reader.enter())
    {
        // Elements start after the four-byte count. When counted returns -1 the loops below run
        // zero times, so nothing is read through this pointer.
        const uint8_t* data = reader.data() + 4;
        const uint16_t id = reader.id();
        if (id == 2)
        {
            const int32_t count = counted(reader, 16);
            EXPECT_GE(count, 0) << "positions chunk of " << reader.data_size() << " bytes";
            for (int32_t i = 0; i < count; ++i)
            {
                mesh.positions.push_back(Point3(read_f32(data + 16 * i), read_f32(data + 16 * i + 4),
                                                read_f32(data + 16 * i + 8)));
                // The fourth float of a position is checked but not kept.
                EXPECT_EQ(read_f32(data + 16 * i + 12), 1.0f);
            }
        }
        else if (id == 3)
        {
            const int32_t count = counted(reader, 12);
            EXPECT_GE(count, 0) << "normals chunk of " << reader.data_size() << " bytes";
            for (int32_t i = 0; i < count; ++i)
                mesh.normals.push_back(Point3(read_f32(data + 12 * i), read_f32(data + 12 * i + 4),
                                              read_f32(data + 12 * i + 8)));
        }
        else if (id == 4)
        {
            const int32_t count = counted(reader, 8);
            EXPECT_GE(count, 0) << "texture coordinates chunk of " << reader.data_size() << " bytes";
            // The count is of pairs, so 3 gives 6 floats.
            for (int32_t i = 0; i < 2 * count; ++i)
                mesh.uvs.push_back(read_f32(data + 4 * i));
        }
        else if (id == 5)
        {
            const int32_t count = counted(reader, 2);
            EXPECT_GE(count, 0) << "indices chunk of " << reader.data_size() << " bytes";
            for (int32_t i = 0; i < count; ++i)
                mesh.indices.push_back(uint16_t(data[2 * i] | data[2 * i + 1] << 8));
        }
        else
            ADD_FAILURE() << "chunk " << id << " inside a mesh chunk";
        reader.leave();
    }
}

// The reader is on a chunk 6.
void read_bone(ChunkReader& reader, std::vector<MeshFileBone>& bones, int parent)
{
    ASSERT_TRUE(reader.enter()) << "a bone chunk without its data";
    ASSERT_EQ(reader.id(), 7);
    const uint8_t* data = reader.data();
    const uint32_t size = reader.data_size();
    MeshFileBone bone;
    bone.parent = parent;
    // The two vertex range fields and the name length take 12 bytes; a shorter chunk gets -1,
    // which the next check rejects.
    const int32_t length = size >= 12 ? read_i32(data + 8) : -1;
    ASSERT_TRUE(length > 0 && size == 44u + uint32_t(length)) << "bone data of " << size << " bytes";
    bone.first = read_i32(data);
    bone.count = read_i32(data + 4);
    // The stored length includes one final byte that is left out of the name, so a length of 5
    // gives 4 characters. The rotation still starts after all 5, at byte 17.
    bone.name.assign(reinterpret_cast<const char*>(data + 12), size_t(length - 1));
    const uint8_t* at = data + 12 + length;
    for (int i = 0; i < 4; ++i)
        bone.rotation[i] = read_f32(at + 4 * i);
    for (int i = 0; i < 3; ++i)
        bone.translation[i] = read_f32(at + 16 + 4 * i);
    // The index is taken before the append, so it is this bone's own. Children receive an index
    // because the vector may reallocate as they are added.
    const int self = int(bones.size());
    bones.push_back(bone);
    // Leaving the data chunk returns to the bone chunk, whose remaining children are the child
    // bones.
    reader.leave();
    while (reader.enter())
    {
        EXPECT_EQ(reader.id(), 6);
        read_bone(reader, bones, self);
        reader.leave();
    }
}

} // namespace

std::vector<MeshFileMesh> read_mesh_file(const std::string& bytes)
{
    std::vector<MeshFileMesh> meshes;
    ChunkReader reader;
    // EXPECT is used because ASSERT cannot return from a function that returns a value.
    EXPECT_EQ(reader.open(bytes.data(), uint32_t(bytes.size())), 0);
    EXPECT_EQ(reader.id(), 0);
    while (reader.enter())
    {
        if (reader.id() == 1)
        {
            meshes.emplace_back();
            read_mesh(reader, meshes.back());
        }
        else if (reader.id() == 6)
        {
            EXPECT_FALSE(meshes.empty() || !meshes.back().bones.empty()) << "a bone tree without its mesh";
            // The failed expectation above does not stop the test, so the condition is repeated to
            // keep back() off an empty list and a second root out of a filled one.
            if (!meshes.empty() && meshes.back().bones.empty())
                read_bone(reader, meshes.back().bones, -1);
        }
        else
            ADD_FAILURE() << "chunk " << reader.id() << " in the file root";
        reader.leave();
    }
    return meshes;
}

std::vector<Matrix3> bind_worlds(const MeshFileMesh& mesh)
{
    std::vector<Matrix3> worlds;
    for (const MeshFileBone& bone : mesh.bones)
    {
        // A child's local transform goes on the left, so it applies before its parent's world
        // transform.
        const Matrix3 local = anim_test::rigid_transform(bone.rotation, bone.translation);
        // Parents come before their children in depth-first order.
        worlds.push_back(bone.parent < 0 ? local : local * worlds[size_t(bone.parent)]);
    }
    return worlds;
}

std::vector<int> vertex_owners(const MeshFileMesh& mesh)
{
    std::vector<int> owner(mesh.positions.size(), -1);
    for (size_t b = 0; b < mesh.bones.size(); ++b)
    {
        const MeshFileBone& bone = mesh.bones[b];
        EXPECT_TRUE(bone.first >= 0 && bone.count >= 0 &&
                    size_t(bone.first) + size_t(bone.count) <= owner.size())
            << bone.name << ": vertices " << bone.first << " + " << bone.count;
        // The bounds are tested again since the check above only records a failure: with 10
        // vertices, a range of 8 + 4 assigns 8 and 9, then stops.
        for (int32_t v = bone.first; v >= 0 && v < bone.first + bone.count && size_t(v) < owner.size(); ++v)
        {
            EXPECT_EQ(owner[size_t(v)], -1) << "vertex " << v << " owned twice";
            // On a duplicate the later bone wins.
            owner[size_t(v)] = int(b);
        }
    }
    return owner;
}

} // namespace real_assets
