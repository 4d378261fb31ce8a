/*
 * Lets the importer tests reach into a scene: linear searches in node order, casts down to a
 * node's skin or mesh, and transforms to compare. skin_of and mesh_of need a node that has the
 * part asked for, such as one found by skinned_node.
 */
#include "importhelpers.h"

#include "host/tools/sceneinfo.h"

#include <algorithm>
#include <cmath>

namespace import_test
{

SceneNode* skinned_node(Scene& scene)
{
    for (size_t i = 0; i < scene.node_count(); ++i)
        if (find_skin(scene.node(i)))
            return &scene.node(i);
    return nullptr;
}

PhysiqueModifier& skin_of(SceneNode& node)
{
    return *find_skin(node);
}

SceneMesh& mesh_of(SceneNode& node)
{
    // The reference casts throw std::bad_cast when the object is not a derived object over a
    // triangle mesh.
    auto& derived = dynamic_cast<SceneDerivedObject&>(*node.object());
    return dynamic_cast<SceneTriObject&>(*derived.GetObjRef()).mesh();
}

SceneNode* find_node(Scene& scene, const std::string& name)
{
    for (size_t i = 0; i < scene.node_count(); ++i)
        if (scene.node(i).name() == name)
            return &scene.node(i);
    return nullptr;
}

std::vector<SceneNode*> bones_of(Scene& scene, PhysiqueModifier& skin)
{
    std::vector<SceneNode*> bones;
    for (size_t i = 0; i < scene.node_count(); ++i)
        if (skin.has_bind(&scene.node(i)))
            bones.push_back(&scene.node(i));
    return bones;
}

Matrix3 bind_of(PhysiqueModifier& skin, SceneNode& bone)
{
    auto* exporter = static_cast<IPhysiqueExport*>(skin.GetInterface(I_PHYINTERFACE));
    Matrix3 tm(1);
    exporter->GetInitNodeTM(&bone, tm);
    skin.ReleaseInterface(I_PHYINTERFACE, exporter);
    return tm;
}

Matrix3 rest_world(const SceneNode& node)
{
    Matrix3 world(1);
    // Ancestors multiply on the right, so the child's transform applies first. The node without a
    // parent ends the walk and its own transform is left out, as is all rest scale.
    for (const SceneNode* n = &node; n && n->parent(); n = n->parent())
    {
        Matrix3 local;
        n->rest_rotation().MakeMatrix(local);
        local.SetTrans(n->rest_position());
        world = world * local;
    }
    return world;
}

float largest_distance(const Point3& a, const Point3& b)
{
    return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

} // namespace import_test
