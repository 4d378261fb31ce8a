// The interfaces' destructors live here, so their vtables and type information exist once,
// in this library, for the host and every module alike.
#include "hostsdk/control.h"
#include "hostsdk/inode.h"
#include "hostsdk/interface.h"
#include "hostsdk/mesh.h"
#include "hostsdk/object.h"
#include "hostsdk/physique.h"
#include "hostsdk/plugin.h"

Mesh::~Mesh() = default;
Object::~Object() = default;
Modifier::~Modifier() = default;
IDerivedObject::~IDerivedObject() = default;
TriObject::~TriObject() = default;
Control::~Control() = default;
INode::~INode() = default;
Interface::~Interface() = default;
ExpInterface::~ExpInterface() = default;
IPhyVertexExport::~IPhyVertexExport() = default;
IPhyRigidVertex::~IPhyRigidVertex() = default;
IPhyContextExport::~IPhyContextExport() = default;
IPhysiqueExport::~IPhysiqueExport() = default;
ClassDesc::~ClassDesc() = default;
ClassDesc2::~ClassDesc2() = default;
SceneExport::SceneExport() = default;
SceneExport::~SceneExport() = default;
