/*
 * Turns a scene description into one string of bytes and back, refusing bytes that do not make a
 * well-formed scene. Encoding walks the description through put overloads that append to one
 * Writer; decoding walks it through matching get overloads that advance one Reader. Nothing on the
 * wire marks where a field begins, so both walks must name the same fields in the same order and
 * width: a field added to one belongs at the same place in the other. Decoding bounds each read as
 * it goes, and checks the indices between lists once all the lists are there.
 */
#include "host/import/description/descriptionwire.h"

#include "host/import/description/sceneerror.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace source
{

namespace
{

// Four characters with no terminating NUL, so sizeof tag is 4 both where it is written and where
// it is compared.
constexpr char tag[4] = {'Q', 'D', 'W', '1'};

// Lists of plain numbers (and of the small structs made of floats) travel packed: their
// bytes as they lie in memory, which on the little-endian machines we build for is the
// wire's order. Most of a character's bytes are such lists, so this is what keeps the trip
// cheap.
static_assert(std::endian::native == std::endian::little, "the wire is little endian");
// A type listed here is copied byte for byte, so it must hold no pointers and no padding. A list
// of int is left out and goes element by element, which gives the same bytes.
template <typename T>
constexpr bool plain =
    std::is_same_v<T, float> || std::is_same_v<T, uint32_t> || std::is_same_v<T, uint16_t> ||
    std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Quat> || std::is_same_v<T, Mat4>;
// The sizes of exactly 2, 3, 4 and 16 floats: padding in any of these would travel too and shift
// what the packed lists mean.
static_assert(sizeof(Vec2) == 8 && sizeof(Vec3) == 12 && sizeof(Quat) == 16 && sizeof(Mat4) == 64);

class Writer
{
public:
    explicit Writer(size_t expected) { bytes_.reserve(expected); }
    void u8(unsigned value) { bytes_.push_back(static_cast<char>(value)); }
    void u32(uint32_t value)
    {
        // Lowest byte first: 0x01020304 goes out as 04 03 02 01, whatever the machine's own order.
        for (int i = 0; i < 4; ++i)
            u8((value >> (8 * i)) & 0xFF);
    }
    // A negative value keeps its two's complement bits: -1 travels as FF FF FF FF, and Reader::i32
    // casts it back.
    void i32(int value) { u32(static_cast<uint32_t>(value)); }
    void u64(uint64_t value)
    {
        u32(static_cast<uint32_t>(value));
        u32(static_cast<uint32_t>(value >> 32));
    }
    void f32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        u32(bits);
    }
    void f64(double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        u64(bits);
    }
    void count(size_t n) { u32(static_cast<uint32_t>(n)); }
    void text(const std::string& value)
    {
        count(value.size());
        bytes_ += value;
    }
    void raw(const char* data, size_t size) { bytes_.append(data, size); }
    // Moves the bytes out, so the Writer is spent after this call.
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

void put(Writer& w, const Vec3& v)
{
    w.f32(v.x), w.f32(v.y), w.f32(v.z);
}
void put(Writer& w, const Quat& q)
{
    w.f32(q.x), w.f32(q.y), w.f32(q.z), w.f32(q.w);
}
void put(Writer& w, const Mat4& m)
{
    for (float f : m.m)
        w.f32(f);
}
void put(Writer& w, int v)
{
    w.i32(v);
}
void put(Writer& w, const std::string& s)
{
    w.text(s);
}
// The element's overload is looked up when the template is instantiated, through Writer's own
// namespace, so overloads written further down (Node, Curve) are found as well.
template <typename T> void put(Writer& w, const std::vector<T>& list)
{
    w.count(list.size());
    if constexpr (plain<T>)
        w.raw(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(T));
    else
        for (const T& item : list)
            put(w, item);
}

void put(Writer& w, const Node& n)
{
    w.text(n.name), w.i32(n.parent), put(w, n.matrix), put(w, n.translation), put(w, n.rotation);
    // An enumeration travels as one byte; the matching get names its last accepted value, which
    // must grow with the enumeration.
    put(w, n.scale), w.i32(n.mesh), w.i32(n.skin), w.u8(static_cast<unsigned>(n.inherit));
}
void put(Writer& w, const Primitive& p)
{
    put(w, p.positions), put(w, p.normals), put(w, p.uvs), put(w, p.indices);
    w.u32(p.influences), put(w, p.joints), put(w, p.weights), w.i32(p.material);
}
void put(Writer& w, const Mesh& m)
{
    w.text(m.name), put(w, m.primitives);
}
void put(Writer& w, const Skin& s)
{
    w.text(s.name), put(w, s.joints), put(w, s.inverse_bind), w.i32(s.skeleton);
}
void put(Writer& w, const Curve& c)
{
    w.i32(c.node), w.u8(static_cast<unsigned>(c.path)), w.u8(static_cast<unsigned>(c.interpolation));
    put(w, c.times), put(w, c.values);
}
void put(Writer& w, const Clip& c)
{
    w.text(c.name), put(w, c.curves), w.f64(c.start), w.f64(c.end), w.u32(c.dropped_channels);
}

// Reads what Writer wrote, refusing anything past the end; `fail` names the file.
class Reader
{
public:
    // Keeps references only: the bytes and the file name must outlive the Reader.
    Reader(const std::string& bytes, const std::string& file) : bytes_(bytes), file_(file) {}

    [[noreturn]] void fail(const std::string& what) const
    {
        throw SceneError(file_ + ": the reader's result is damaged: " + what);
    }
    const char* take(size_t size)
    {
        // Compares with what is left instead of adding to at_, where a huge size could wrap round.
        // The subtraction itself cannot wrap, since at_ never passes the end.
        if (size > bytes_.size() - at_)
            fail("it ends early");
        const char* data = bytes_.data() + at_;
        at_ += size;
        return data;
    }
    unsigned u8() { return static_cast<unsigned char>(*take(1)); }
    uint32_t u32()
    {
        // Read as unsigned char: a plain char may be signed, and a byte of FF would then widen to
        // FFFFFFFF and spoil the higher bytes.
        const auto* p = reinterpret_cast<const unsigned char*>(take(4));
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    int i32() { return static_cast<int>(u32()); }
    uint64_t u64()
    {
        // The low half is read in a statement of its own, because the operands of | may be
        // evaluated in either order and two reads in one expression could swap the halves.
        const uint64_t low = u32();
        return low | uint64_t(u32()) << 32;
    }
    float f32()
    {
        const uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    double f64()
    {
        const uint64_t bits = u64();
        double value;
        std::memcpy(&value, &bits, 8);
        return value;
    }
    // A count of elements of at least `element_bytes` each: never more than the rest can hold.
    size_t count(size_t element_bytes)
    {
        // Dividing avoids the overflow that n * element_bytes could bring. With 100 bytes left and
        // 12-byte elements, 8 is the largest count accepted; 9 fails here, before the caller
        // allocates anything.
        const size_t n = u32();
        if (n > (bytes_.size() - at_) / element_bytes)
            fail("a count of " + std::to_string(n) + " is larger than what follows");
        return n;
    }
    std::string text()
    {
        const size_t n = count(1);
        return std::string(take(n), n);
    }
    template <typename E> E choice(unsigned last)
    {
        // `last` is inclusive and the values must run from 0 without gaps: with a last of 2, the
        // bytes 0, 1 and 2 pass and 3 is refused.
        const unsigned value = u8();
        if (value > last)
            fail("an enumeration value of " + std::to_string(value));
        return static_cast<E>(value);
    }
    bool done() const { return at_ == bytes_.size(); }

private:
    const std::string& bytes_;
    const std::string& file_;
    // How many bytes have been consumed; take alone moves it.
    size_t at_ = 0;
};

void get(Reader& r, Vec3& v)
{
    // The comma operator runs left to right, so the members are read in wire order. As arguments
    // of one call they could be read in any order.
    v.x = r.f32(), v.y = r.f32(), v.z = r.f32();
}
void get(Reader& r, Quat& q)
{
    q.x = r.f32(), q.y = r.f32(), q.z = r.f32(), q.w = r.f32();
}
void get(Reader& r, Mat4& m)
{
    for (float& f : m.m)
        f = r.f32();
}
void get(Reader& r, int& v)
{
    v = r.i32();
}
void get(Reader& r, std::string& s)
{
    s = r.text();
}
void get(Reader& r, Node& n);
void get(Reader& r, Primitive& p);
void get(Reader& r, Mesh& m);
void get(Reader& r, Skin& s);
void get(Reader& r, Curve& c);
void get(Reader& r, Clip& c);

// A packed list is copied as it lies; any other element takes at least 4 bytes on the wire
// (an integer, a string's count), which bounds its count.
template <typename T> void get(Reader& r, std::vector<T>& list)
{
    if constexpr (plain<T>)
    {
        list.resize(r.count(sizeof(T)));
        // An empty vector may have a null data(), which memcpy must not be given even for zero
        // bytes.
        if (!list.empty())
            std::memcpy(list.data(), r.take(list.size() * sizeof(T)), list.size() * sizeof(T));
    }
    else
    {
        // With 400 bytes left at most 100 elements are made, so the memory taken stays in
        // proportion to the input even where an element is larger in memory than on the wire.
        list.resize(r.count(4));
        for (T& item : list)
            get(r, item);
    }
}

void get(Reader& r, Node& n)
{
    n.name = r.text(), n.parent = r.i32();
    get(r, n.matrix), get(r, n.translation), get(r, n.rotation), get(r, n.scale);
    n.mesh = r.i32(), n.skin = r.i32(), n.inherit = r.choice<Inherit>(2);
}
void get(Reader& r, Primitive& p)
{
    get(r, p.positions), get(r, p.normals), get(r, p.uvs), get(r, p.indices);
    p.influences = r.u32(), get(r, p.joints), get(r, p.weights), p.material = r.i32();
}
void get(Reader& r, Mesh& m)
{
    m.name = r.text(), get(r, m.primitives);
}
void get(Reader& r, Skin& s)
{
    s.name = r.text(), get(r, s.joints), get(r, s.inverse_bind), s.skeleton = r.i32();
}
void get(Reader& r, Curve& c)
{
    c.node = r.i32(), c.path = r.choice<Path>(2), c.interpolation = r.choice<Interpolation>(2);
    get(r, c.times), get(r, c.values);
}
void get(Reader& r, Clip& c)
{
    c.name = r.text(), get(r, c.curves), c.start = r.f64(), c.end = r.f64(), c.dropped_channels = r.u32();
}

// The rules of description.h that the steps after a reader rely on, checked again: the bytes
// passed through another process.
void check_primitive(const Primitive& p, const Reader& r, const std::string& where)
{
    // The positions set the vertex count; normals and uvs may be missing altogether, but never
    // partly.
    const size_t vertices = p.positions.size();
    if ((!p.normals.empty() && p.normals.size() != vertices) || (!p.uvs.empty() && p.uvs.size() != vertices))
        r.fail(where + ": an attribute's length is not the vertex count");
    if (p.indices.size() % 3 != 0)
        r.fail(where + ": its indices are not whole triangles");
    for (uint32_t index : p.indices)
        if (index >= vertices)
            r.fail(where + ": vertex index " + std::to_string(index) + " past " + std::to_string(vertices));
    // 100 vertices with 4 influences need 400 joints and 400 weights. With 0 influences both lists
    // must be empty.
    if (p.influences > 64 || p.joints.size() != size_t(p.influences) * vertices ||
        p.weights.size() != p.joints.size())
        r.fail(where + ": its influences do not match its vertices");
}

void check_curve(const Curve& c, const Reader& r, size_t nodes, const std::string& where)
{
    if (c.node < 0 || size_t(c.node) >= nodes)
        r.fail(where + ": node " + std::to_string(c.node) + " past " + std::to_string(nodes));
    // Numbers per key: 4 for a rotation, 3 for any other path, and three times that when cubic.
    // Ten cubic rotation keys therefore need 10 * 4 * 3 = 120 values.
    const size_t width =
        (c.path == Path::rotation ? 4 : 3) * (c.interpolation == Interpolation::cubic ? 3 : 1);
    if (c.times.empty() || c.values.size() != c.times.size() * width)
        r.fail(where + ": its values do not match its key times");
}

void check_description(const Description& d, const Reader& r)
{
    const size_t nodes = d.nodes.size();
    for (size_t i = 0; i < nodes; ++i)
    {
        const Node& n = d.nodes[i];
        const std::string where = "node " + std::to_string(i);
        // A parent must come earlier in the list, so node 0 can only be a root, and neither a
        // cycle nor a node that is its own parent gets through. One forward pass can then rely on
        // the parent being done.
        if (n.parent < -1 || (n.parent >= 0 && size_t(n.parent) >= i))
            r.fail(where + ": parent " + std::to_string(n.parent) + " is not listed before it");
        // A skin also requires a mesh, which the joint check below relies on when it indexes the
        // mesh list.
        if (n.mesh < -1 || (n.mesh >= 0 && size_t(n.mesh) >= d.meshes.size()) || n.skin < -1 ||
            (n.skin >= 0 && (size_t(n.skin) >= d.skins.size() || n.mesh < 0)))
            r.fail(where + ": a mesh or skin index past its list");
        // These joints are positions in the skin's own list, not node indices. The check is made
        // per node because the node is what pairs a mesh with a skin.
        if (n.skin >= 0)
            for (const Primitive& p : d.meshes[size_t(n.mesh)].primitives)
                for (uint16_t joint : p.joints)
                    if (joint >= d.skins[size_t(n.skin)].joints.size())
                        r.fail(where + ": joint " + std::to_string(joint) + " past its skin's joints");
    }
    for (size_t m = 0; m < d.meshes.size(); ++m)
        for (size_t p = 0; p < d.meshes[m].primitives.size(); ++p)
            check_primitive(d.meshes[m].primitives[p], r,
                            "mesh " + std::to_string(m) + " primitive " + std::to_string(p));
    for (size_t s = 0; s < d.skins.size(); ++s)
    {
        const Skin& skin = d.skins[s];
        if (skin.inverse_bind.size() != skin.joints.size() || skin.skeleton < -1 ||
            (skin.skeleton >= 0 && size_t(skin.skeleton) >= nodes))
            r.fail("skin " + std::to_string(s) + ": its joints and matrices do not match");
        // Here the joints are node indices, so they are held to the node list.
        for (int joint : skin.joints)
            if (joint < 0 || size_t(joint) >= nodes)
                r.fail("skin " + std::to_string(s) + ": joint node " + std::to_string(joint) +
                       " past its list");
    }
    for (size_t c = 0; c < d.clips.size(); ++c)
        for (size_t k = 0; k < d.clips[c].curves.size(); ++k)
            check_curve(d.clips[c].curves[k], r, nodes,
                        "clip " + std::to_string(c) + " curve " + std::to_string(k));
}

// Room for the packed lists and a little more, so the bytes grow in place once, not by doubling.
size_t wire_size_hint(const Description& d)
{
    // Only an estimate: a low one costs a reallocation, a high one some spare memory, and the
    // bytes come out the same. A joint influence counts 6 bytes (2 for the joint, 4 for its
    // weight), a skin joint 68 (a 4-byte index and a 64-byte matrix).
    size_t bytes = 4096 + d.nodes.size() * 160;
    for (const Mesh& m : d.meshes)
        for (const Primitive& p : m.primitives)
            bytes += p.positions.size() * 32 + p.indices.size() * 4 + p.joints.size() * 6 + 64;
    for (const Skin& s : d.skins)
        bytes += s.joints.size() * 68 + 64;
    for (const Clip& c : d.clips)
        for (const Curve& curve : c.curves)
            bytes += (curve.times.size() + curve.values.size()) * 4 + 32;
    return bytes;
}

} // namespace

// Checks nothing itself: a description that breaks the rules is still encoded, and
// decode_description refuses it.
std::string encode_description(const Description& d)
{
    Writer w(wire_size_hint(d));
    w.raw(tag, sizeof tag);
    w.text(d.path), w.u8(static_cast<unsigned>(d.format)), w.u8(static_cast<unsigned>(d.up));
    w.f64(d.metres_per_unit), w.u8(d.unit_declared ? 1 : 0), w.u8(static_cast<unsigned>(d.bind_shape));
    put(w, d.nodes), put(w, d.meshes), put(w, d.skins), put(w, d.clips), put(w, d.notes), put(w, d.warnings);
    w.u32(d.dropped.textures), w.u32(d.dropped.morph_targets), w.u32(d.dropped.weight_curves);
    put(w, d.inputs);
    return w.take();
}

Description decode_description(const std::string& bytes, const std::string& file)
{
    Reader r(bytes, file);
    // Fewer than four bytes fail inside take, as an early end, before any comparison.
    if (std::memcmp(r.take(sizeof tag), tag, sizeof tag) != 0)
        r.fail("it does not begin with its tag");
    Description d;
    d.path = r.text(), d.format = r.choice<Format>(2), d.up = r.choice<Up>(2), d.metres_per_unit = r.f64();
    // The flag is read as a choice of 0 or 1, so a byte of 2 is refused instead of counting as
    // true.
    d.unit_declared = r.choice<unsigned>(1) == 1, d.bind_shape = r.choice<BindShape>(1);
    get(r, d.nodes), get(r, d.meshes), get(r, d.skins), get(r, d.clips), get(r, d.notes), get(r, d.warnings);
    d.dropped.textures = r.u32(), d.dropped.morph_targets = r.u32(), d.dropped.weight_curves = r.u32();
    get(r, d.inputs);
    // Bytes left over mean the two sides disagree about the layout, even if every field read so
    // far looked sound.
    if (!r.done())
        r.fail("bytes follow its end");
    // Comes last because nodes refer to meshes and skins that follow them on the wire.
    check_description(d, r);
    return d;
}

} // namespace source
