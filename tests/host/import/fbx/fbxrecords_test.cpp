// FBX's own records (host/import/fbx/fbxrecords.h) and the facts the Assimp reader takes
// from them (fbxfacts.h): both encodings on files small enough to read, and a binary file cut
// at every length and damaged at every byte, refused or read without a read outside it.
#include "host/import/description/sceneerror.h"
#include "host/import/fbx/fbxfacts.h"
#include "host/import/fbx/fbxrecords.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <memory>

namespace
{

using namespace fbx;

// A binary FBX 7500 file, built record by record.
class BinaryFile
{
public:
    BinaryFile()
    {
        bytes_.assign("Kaydara FBX Binary  \0\x1a\0", 23);
        u32(7500);
    }
    // Opens a record with these properties; close() ends it.
    BinaryFile& open(const std::string& name, const std::string& properties, unsigned count)
    {
        starts_.push_back(bytes_.size());
        u64(0), u64(count), u64(properties.size());
        bytes_ += char(name.size());
        bytes_ += name + properties;
        return *this;
    }
    BinaryFile& close()
    {
        bytes_.append(25, '\0'); // the zero record ending its children
        const uint64_t end = bytes_.size();
        std::memcpy(&bytes_[starts_.back()], &end, 8);
        starts_.pop_back();
        return *this;
    }
    std::string finish()
    {
        bytes_.append(25, '\0');
        return bytes_;
    }

    static std::string text(const std::string& s)
    {
        std::string out = "S";
        const uint32_t n = uint32_t(s.size());
        out.append(reinterpret_cast<const char*>(&n), 4);
        return out + s;
    }
    static std::string integer(int64_t v)
    {
        std::string out = "L";
        out.append(reinterpret_cast<const char*>(&v), 8);
        return out;
    }
    static std::string doubles(const std::vector<double>& values)
    {
        std::string out = "d";
        const uint32_t header[3] = {uint32_t(values.size()), 0, uint32_t(values.size() * 8)};
        out.append(reinterpret_cast<const char*>(header), 12);
        return out.append(reinterpret_cast<const char*>(values.data()), values.size() * 8);
    }

private:
    void u32(uint32_t v) { bytes_.append(reinterpret_cast<const char*>(&v), 4); }
    void u64(uint64_t v) { bytes_.append(reinterpret_cast<const char*>(&v), 8); }
    std::string bytes_;
    std::vector<size_t> starts_;
};

// A take starting at frame 12 of 24 a second, and a cluster's two matrices.
std::string small_binary()
{
    const std::string p70 = "Properties70";
    BinaryFile f;
    f.open("Objects", "", 0);
    f.open("AnimationStack",
           BinaryFile::integer(7) + BinaryFile::text(std::string("walk\0\1AnimStack", 15)) +
               BinaryFile::text(""),
           3);
    f.open(p70, "", 0);
    f.open("P",
           BinaryFile::text("LocalStart") + BinaryFile::text("KTime") + BinaryFile::text("Time") +
               BinaryFile::text("") + BinaryFile::integer(46186158000 / 2),
           5)
        .close();
    f.close().close();
    std::vector<double> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    f.open("Deformer", BinaryFile::integer(9) + BinaryFile::text("") + BinaryFile::text("Cluster"), 3);
    f.open("Transform", BinaryFile::doubles(identity), 1).close();
    f.close();
    f.close();
    return f.finish();
}

TEST(FbxRecords, ABinaryFileGivesItsRecordsPropertiesAndArrays)
{
    const std::string bytes = small_binary();
    const std::vector<Record> top = parse_records(bytes.data(), bytes.size(), "walk.fbx");
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(top[0].children.size(), 2u);
    const Record& stack = top[0].children[0];
    EXPECT_EQ(stack.name, "AnimationStack");
    EXPECT_EQ(stack.values[1].text, std::string("walk\0\1AnimStack", 15));
    EXPECT_EQ(stack.child("Properties70")->children[0].values[4].integer, 46186158000 / 2);
    EXPECT_EQ(top[0].children[1].child("Transform")->values[0].numbers.size(), 16u);
}

// An empty array (a mesh without vertices, say) reads as no numbers.
TEST(FbxRecords, AnEmptyArrayReadsAsNoNumbers)
{
    BinaryFile f;
    f.open("Vertices", BinaryFile::doubles({}), 1).close();
    const std::string bytes = f.finish();
    const std::vector<Record> top = parse_records(bytes.data(), bytes.size(), "empty.fbx");
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(top[0].values.size(), 1u);
    EXPECT_TRUE(top[0].values[0].numbers.empty());
}

TEST(FbxRecords, ABinaryFileCutAtAnyLengthOrDamagedAnywhereIsRefusedOrReadWithinItself)
{
    const std::string bytes = small_binary();
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        // An exact-size heap copy, so that the address sanitizer sees a read past the end.
        std::unique_ptr<char[]> cut(new char[size ? size : 1]);
        std::memcpy(cut.get(), bytes.data(), size);
        try
        {
            parse_records(cut.get(), size, "cut.fbx");
        }
        catch (const SceneError& e)
        {
            EXPECT_EQ(std::string(e.what()).rfind("cut.fbx: the FBX records ", 0), 0u) << e.what();
        }
    }
    for (size_t at = 23; at < bytes.size(); ++at)
        for (unsigned char value : {0x00, 0x7F, 0xFF})
        {
            std::string damaged = bytes;
            damaged[at] = char(value);
            try
            {
                parse_records(damaged.data(), damaged.size(), "damaged.fbx");
            }
            catch (const SceneError&)
            {
            }
        }
}

TEST(FbxRecords, RefusalsNameWhatIsWrong)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* message;
    };
    // A record whose end lies inside its own header, claiming a vast count of properties.
    std::string inside_header = BinaryFile().open("Model", BinaryFile::integer(1), 1).close().finish();
    const uint64_t header_end[3] = {27 + 8, uint64_t(1) << 40, uint64_t(1) << 41};
    std::memcpy(&inside_header[27], header_end, sizeof header_end);
    // Arrays whose claimed count their bytes cannot hold: refused before room is taken for it.
    const auto claim = [](uint32_t count, uint32_t encoding)
    {
        std::string array = "d";
        const uint32_t header[3] = {count, encoding, 8};
        array.append(reinterpret_cast<const char*>(header), 12);
        array.append(8, '\0');
        return BinaryFile().open("Objects", "", 0).open("Deformer", array, 1).close().close().finish();
    };
    const Case cases[] = {
        {"a deflated array claiming 2^32 - 1 elements", claim(UINT32_MAX, 1),
         "f.fbx: the FBX records hold an array that claims 4294967295 elements in 8 compressed bytes, more "
         "than they can hold"},
        {"a plain array claiming 2^31 elements", claim(uint32_t(1) << 31, 0),
         "f.fbx: the FBX records hold an array whose length is not its count"},
        {"a binary record ending inside its header", inside_header,
         "f.fbx: the FBX records hold a record whose end lies outside its parent"},
        {"an unclosed block", "Objects: {\n Model: 1, \"Model::a\" {\n",
         "f.fbx: the FBX records end before a '}'"},
        {"a stray brace", "}\n", "f.fbx: the FBX records close a '}' that was not opened"},
        {"an open string", "Model: \"a\n", "f.fbx: the FBX records end inside a string"},
        {"a line that names nothing", "Model 1\n", "f.fbx: the FBX records hold a line that names no record"},
    };
    for (const Case& c : cases)
    {
        try
        {
            parse_records(c.text.data(), c.text.size(), "f.fbx");
            ADD_FAILURE() << c.name << " was read";
        }
        catch (const SceneError& e)
        {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.name << ": " << e.what();
        }
    }
    const std::string deep(100, '{');
    std::string nested;
    for (int i = 0; i < 100; ++i)
        nested += "A: {\n";
    EXPECT_THROW(parse_records(nested.data(), nested.size(), "f.fbx"), SceneError) << "nesting is bounded";
}

// An ASCII file with what the reader looks for: the node template's inherit type, a node of
// its own type with a geometric transform, a geometry on two nodes bound by a cluster, and a
// take that starts half a second in.
constexpr const char* kAsciiFile = R"(; FBX 7.5.0 project file
Definitions:  {
	ObjectType: "Model" {
		PropertyTemplate: "FbxNode" {
			Properties70:  {
				P: "InheritType", "enum", "", "",0
			}
		}
	}
}
Objects:  {
	Geometry: 10, "Geometry::cube", "Mesh" {
	}
	Model: 11, "Model::left", "Mesh" {
		Properties70:  {
			P: "InheritType", "enum", "", "",2
			P: "GeometricTranslation", "Vector3D", "Vector", "",1,2,3
		}
	}
	Model: 12, "Model::right", "Mesh" {
	}
	Deformer: 20, "Deformer::", "Skin" {
	}
	Deformer: 21, "SubDeformer::", "Cluster" {
		Transform: *16 {
			a: 1,0,0,0,0,1,0,0,0,0,1,0,
			   0,0,0,1
		}
		TransformLink: *16 {
			a: 1,0,0,0,0,1,0,0,0,0,1,0,4,0,0,1
		}
	}
	AnimationStack: 30, "AnimStack::run", "" {
		Properties70:  {
			P: "LocalStart", "KTime", "Time", "",23093079000
		}
	}
}
Connections:  {
	C: "OO",10,11
	C: "OO",10,12
	C: "OO",20,10
	C: "OO",21,20
}
)";

TEST(FbxFacts, AnAsciiFileGivesTakeStartsInheritTypesGeometricTransformsAndInstanceBinds)
{
    quorv_test::TempDir folder;
    quorv_test::write_file(folder.file("f.fbx"), kAsciiFile);
    const Facts facts = read_facts(folder.file("f.fbx"));
    EXPECT_EQ(facts.template_inherit, 0);
    ASSERT_EQ(facts.take_start.count("run"), 1u);
    EXPECT_DOUBLE_EQ(facts.take_start.at("run"), 0.5);
    const ModelFacts& left = facts.models.at("left").front();
    const ModelFacts& right = facts.models.at("right").front();
    EXPECT_EQ(left.inherit, 2);
    EXPECT_EQ(right.inherit, -1) << "the template's, not its own";
    EXPECT_TRUE(left.has_geometric());
    EXPECT_FALSE(right.has_geometric());
    EXPECT_EQ(left.geometric_translation[2], 3);
    EXPECT_EQ(left.instances, 2);
    ASSERT_TRUE(right.has_bind);
    EXPECT_EQ(right.geometry_bind[12], 4) << "TransformLink times Transform";
}

// A decimal number past int64's range where a record wants an integer (a damaged take start,
// inherit type) is held at int64's ends, never converted out of range.
TEST(FbxFacts, NumbersPastTheIntegerRangeAreHeldAtItsEnds)
{
    std::string text = kAsciiFile;
    const auto replace = [&text](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("\"\",23093079000", "\"\",8.88889e+53");
    replace("\"\",2\n", "\"\",-1e300\n");
    quorv_test::TempDir folder;
    quorv_test::write_file(folder.file("f.fbx"), text);
    const Facts facts = read_facts(folder.file("f.fbx"));
    ASSERT_EQ(facts.take_start.count("run"), 1u);
    EXPECT_TRUE(std::isfinite(facts.take_start.at("run")));
    EXPECT_GT(facts.take_start.at("run"), 1e8) << "int64's largest ticks";
}

} // namespace
