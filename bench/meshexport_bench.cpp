// The mesh export path on generated skinned characters, built in memory through the host's
// scene model:
//   full  a 300 x 200 quad grid: 60,501 vertices, 120,000 triangles, 128 bones, texture seams
//         every 50 columns (1,005 vertices split), so 61,506 export vertices
//   half  150 x 200: 30,351 vertices, 60,000 triangles, 128 bones, 603 splits
//   two   two full meshes in one scene
// Extract, prepare and write (into the chunk stream) are timed apart, then the whole export
// (DoExport, file saved) together; strips per second on the full mesh.
//   cmake --preset bench && cmake --build --preset bench && build/bench/bin/meshexport_bench
#include "basic/chunkstream.h"
#include "host/scene/physique.h"
#include "host/scene/scene.h"
#include "hostsdk/sdk.h"
#include "quorvexport/exportmesh.h"
#include "quorvexport/exportstate.h"
#include "quorvexport/quorvexport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int bone_count = 128;
// Also the width of a texture patch in quads, so a patch has 51 texture vertices per row.
constexpr int seam_every = 50;

// The pointers in skins refer to nodes obtained from scene, so they are of use only as long as the
// Character lives.
struct Character
{
    Scene scene;
    std::vector<SceneNode*> skins;
};

// 128 bones in a binary tree under the scene root, each bound 1 unit to the right of its
// parent and turned a little about z.
std::vector<SceneNode*> add_bones(Scene& scene)
{
    std::vector<SceneNode*> bones;
    for (int b = 0; b < bone_count; ++b)
    {
        char name[16];
        std::snprintf(name, sizeof name, "Bone%03d", b);
        // Numbered like a heap: bones 5 and 6 both hang under bone 2. A parent's number is lower
        // than its child's, so it is already in the list.
        bones.push_back(&scene.add_node(name, b == 0 ? nullptr : bones[size_t((b - 1) / 2)]));
    }
    return bones;
}

// The translation is set after the rotation, so it is not turned by it: bone 10 stands at (10,
// 1.5, 0), turned 0.1 radians.
Matrix3 bind_of(int b)
{
    Matrix3 m = RotateZMatrix(0.01f * float(b));
    m.SetTrans(Point3(float(b), 0.5f * float(b % 7), 0));
    return m;
}

// Builds one grid mesh of columns x rows quads, binds every vertex to one bone and hangs the
// result on a new node, which is also added to skins.
void add_skin(Scene& scene, const std::vector<SceneNode*>& bones, const char* name, int columns, int rows,
              std::vector<SceneNode*>& skins)
{
    SceneNode& node = scene.add_node(name);
    SceneMesh mesh;
    // A row of quads has one more vertex than quads; 300 x 200 gives 301 * 201 = 60,501 vertices.
    const int stride = columns + 1;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            mesh.vertices.push_back(Point3(float(x), float(y), std::sin(0.1f * float(x + y))));
    // Texture patches of seam_every columns: a vertex on a patch border gets the right edge of
    // the patch on its left and the left edge of the patch on its right.
    const int patches = (columns + seam_every - 1) / seam_every;
    for (int p = 0; p < patches; ++p)
        for (int y = 0; y <= rows; ++y)
            for (int i = 0; i <= seam_every; ++i)
                mesh.texture_vertices.push_back(Point3(float(i) / seam_every, float(y) / float(rows), 0));
    // Texture vertices are stored patch by patch, then row by row. Mesh vertex x = 50, y = 0 is
    // number 50 as the right edge of patch 0 but 201 * 51 = 10,251 as the left edge of patch 1 in
    // a grid of 200 rows; these double numbers make the seam.
    auto tv = [&](int x, int y, int patch)
    { return unsigned((patch * (rows + 1) + y) * (seam_every + 1) + (x - patch * seam_every)); };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            // The quad's left column decides, so the quad at x = 49 takes both its edges, 49 and
            // 50, from patch 0.
            const int patch = x / seam_every;
            const unsigned a = unsigned(y * stride + x), b = a + 1, c = a + unsigned(stride), d = c + 1;
            Face f1, f2;
            f1.v[0] = a, f1.v[1] = c, f1.v[2] = b;
            f2.v[0] = b, f2.v[1] = c, f2.v[2] = d;
            f1.setMatID(MtlID(patch));
            f2.setMatID(MtlID(patch));
            mesh.faces.push_back(f1);
            mesh.faces.push_back(f2);
            TVFace t1, t2;
            // The corners follow the order of f1 and f2 above (a, c, b and b, c, d), and the
            // texture faces are pushed in step with the faces; otherwise the coordinates would
            // land on the wrong corners.
            t1.t[0] = tv(x, y, patch), t1.t[1] = tv(x, y + 1, patch), t1.t[2] = tv(x + 1, y, patch);
            t2.t[0] = tv(x + 1, y, patch), t2.t[1] = tv(x, y + 1, patch), t2.t[2] = tv(x + 1, y + 1, patch);
            mesh.texture_faces.push_back(t1);
            mesh.texture_faces.push_back(t2);
        }
    mesh.has_texture_faces = true;

    // The mesh is not moved away here, because its vertices are read again for the bone offsets
    // below.
    auto tri = std::make_unique<SceneTriObject>(mesh, scene.ledger());
    auto derived = std::make_unique<SceneDerivedObject>(std::move(tri), scene.ledger());
    auto& physique =
        static_cast<PhysiqueModifier&>(derived->add_modifier(std::make_unique<PhysiqueModifier>()));
    physique.skinned_node = &node;
    for (int b = 0; b < bone_count; ++b)
        physique.set_bind(bones[size_t(b)], bind_of(b));
    // Runs in the same order as the loop that made the vertices, so entry i here belongs to mesh
    // vertex i.
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
        {
            // Divides by stride, not columns, because x reaches columns: 300 * 128 / 301 = 127,
            // while dividing by 300 would give 128, past the last bone.
            const int b = (x * bone_count) / stride;
            // The offset is measured from the bone's bind position: in the full mesh x = 10, y = 3
            // falls to bone 4, bound at (4, 2, 0), which leaves 6 and 1 in x and y.
            physique.vertices.push_back(PhysiqueVertex{
                bones[size_t(b)], mesh.vertices[size_t(y * stride + x)] - bind_of(b).GetTrans()});
        }
    node.set_object(std::move(derived));
    skins.push_back(&node);
}

// 0: half, 1: full, 2: two full meshes.
std::unique_ptr<Character> make_character(int size)
{
    auto character = std::make_unique<Character>();
    const std::vector<SceneNode*> bones = add_bones(character->scene);
    const int columns = size == 0 ? 150 : 300;
    add_skin(character->scene, bones, "Skin", columns, 200, character->skins);
    // The second skin shares the bones of the first, so the bone count stays at 128 while the mesh
    // work doubles.
    if (size == 2)
        add_skin(character->scene, bones, "Skin2", columns, 200, character->skins);
    return character;
}

// Builds each size on first use and keeps it until the program ends. The benchmarks share these
// scenes, so one that altered its scene would change what the later ones measure. The size must be
// 0, 1 or 2.
Character& character(int size)
{
    static std::unique_ptr<Character> made[3];
    if (!made[size])
        made[size] = make_character(size);
    return *made[size];
}

const char* size_label(int size)
{
    return size == 0 ? "half" : size == 1 ? "full" : "two";
}

// Returns 0 when every skin was extracted and 1 at the first failure, with the meshes done so far
// left in out. Clearing out frees the previous iteration's meshes, which counts as timed work in
// BM_Extract.
int extract_all(Character& c, QuorvExport& exporter, std::vector<std::unique_ptr<ExportMesh>>& out)
{
    out.clear();
    for (SceneNode* skin : c.skins)
    {
        auto mesh = std::make_unique<ExportMesh>();
        bool temporary = false;
        TriObject* tri = exporter.eval_tri_object(skin, 0, temporary);
        if (mesh->extract(tri, exporter.before_stats, skin) != 0)
            return 1;
        out.push_back(std::move(mesh));
    }
    return 0;
}

void counters(benchmark::State& state, const std::vector<std::unique_ptr<ExportMesh>>& meshes)
{
    int64_t triangles = 0, vertices = 0;
    for (const auto& m : meshes)
    {
        // Counts the indices as a triangle list, three to a triangle.
        triangles += m->indices.count() / 3;
        vertices += m->verts.count();
    }
    state.counters["triangles"] = double(triangles);
    state.counters["vertices"] = double(vertices);
    // The rate flag multiplies by the iterations and divides by the time: 120,000 triangles at 10
    // ms per iteration show as 12 million per second.
    state.counters["triangles/s"] =
        benchmark::Counter(double(triangles), benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(size_label(int(state.range(0))));
}

void BM_Extract(benchmark::State& state)
{
    Character& c = character(int(state.range(0)));
    QuorvExport exporter;
    std::vector<std::unique_ptr<ExportMesh>> meshes;
    for (auto _ : state)
        if (extract_all(c, exporter, meshes) != 0)
            state.SkipWithError("extract failed");
    counters(state, meshes);
}

void BM_Prepare(benchmark::State& state)
{
    Character& c = character(int(state.range(0)));
    QuorvExport exporter;
    std::vector<std::unique_ptr<ExportMesh>> meshes;
    for (auto _ : state)
    {
        // Each prepare has to start from freshly extracted meshes, so they are extracted again
        // with the clock stopped.
        state.PauseTiming();
        extract_all(c, exporter, meshes);
        state.ResumeTiming();
        for (auto& m : meshes)
            m->prepare();
    }
    counters(state, meshes);
}

void BM_Write(benchmark::State& state)
{
    Character& c = character(int(state.range(0)));
    QuorvExport exporter;
    std::vector<std::unique_ptr<ExportMesh>> meshes;
    extract_all(c, exporter, meshes);
    // Done once ahead of the loop, which then writes the same prepared meshes again and again.
    for (auto& m : meshes)
        m->prepare();
    int32_t bytes = 0;
    for (auto _ : state)
    {
        ChunkStream stream;
        // Starts at 8 MiB and is opened anew in each iteration, so the opening is part of the
        // time.
        stream.open(8 << 20, 1024);
        stream.chunk_begin(0);
        for (auto& m : meshes)
            m->write_mesh(stream, 0);
        stream.chunk_end();
        bytes = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    state.counters["bytes"] = double(bytes);
    counters(state, meshes);
}

// Everything DoExport does, the file saved under a temporary folder.
void BM_DoExport(benchmark::State& state)
{
    Character& c = character(int(state.range(0)));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quorv-meshexport-bench";
    std::filesystem::create_directories(folder);
    const std::string out = (folder / "bench.vn3").string();
    QuorvExport exporter;
    for (auto _ : state)
        if (exporter.DoExport(out.c_str(), nullptr, &c.scene) != 1)
            state.SkipWithError("export failed");
    std::filesystem::remove_all(folder);
    state.SetLabel(size_label(int(state.range(0))));
    // No mesh is at hand here, so the triangles are worked out from the grids: 150 * 200 * 2 =
    // 60,000 per skin for half, 120,000 otherwise. They must follow the sizes in make_character
    // and add_skin.
    state.counters["triangles/s"] =
        benchmark::Counter(double(int64_t(c.skins.size()) * (state.range(0) == 0 ? 60000 : 120000)),
                           benchmark::Counter::kIsIterationInvariantRate);
}

void BM_MakeStrips(benchmark::State& state)
{
    Character& c = character(1);
    QuorvExport exporter;
    std::vector<std::unique_ptr<ExportMesh>> meshes;
    extract_all(c, exporter, meshes);
    ExportMesh& mesh = *meshes[0];
    // Indices are 16 bits wide; the full mesh's 61,506 export vertices fit below 65,536, but a
    // much larger grid would not.
    SimpleArray<uint16_t> list;
    list.assign(mesh.indices);
    for (auto _ : state)
    {
        state.PauseTiming();
        // make_strips leaves its strip in mesh.indices, so the triangle list is put back, untimed,
        // before each run.
        mesh.indices.assign(list);
        state.ResumeTiming();
        if (mesh.make_strips() != 0)
            state.SkipWithError("no strip");
    }
    // Counts runs of make_strips per second, not the strips inside a result.
    state.counters["strips/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["strip indices"] = double(mesh.indices.count());
}

} // namespace

// The arguments are the sizes of make_character and index the array in character().
BENCHMARK(BM_Extract)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prepare)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoExport)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeStrips)->Unit(benchmark::kMillisecond);
