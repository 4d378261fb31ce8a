// Reads any bytes as a JSON scene and, when they make one, walks every node and mesh of it.
// A refusal must be a SceneError; anything else escaping, a crash or undefined behaviour is
// a finding. Run: scripts/fuzz.sh 60, or build/fuzz/bin/fuzz_jsonscene -max_total_time=60
// fuzz/seeds/jsonscene
#include "host/import/json/jsonscene.h"
#include "host/scene/scene.h"
#include "host/scene/scenenode.h"

#include <cstdint>
#include <string>

namespace
{

unsigned g_sink;

void touch(INode* node, int depth)
{
    if (!node || depth > 256)
        return;
    const Matrix3 tm = node->GetNodeTM(0);
    g_sink += static_cast<unsigned>(tm.GetTrans().x != 0) + static_cast<unsigned>(node->NumberOfChildren());
    for (int i = 0; i < node->NumberOfChildren(); ++i)
        touch(node->GetChildNode(i), depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    try
    {
        std::unique_ptr<Scene> scene = parse_json_scene(text, "fuzz.json");
        touch(scene->GetRootNode(), 0);
    }
    catch (const SceneError&)
    {
    }
    return 0;
}
