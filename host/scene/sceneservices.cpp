/*
 * Installs the object as host services; nested instances must end in reverse order.
 */
#include "host/scene/sceneservices.h"

SceneServices::SceneServices(int frames_per_second)
    : frames_per_second_(frames_per_second), previous_(set_host_services(this))
{
}

SceneServices::~SceneServices()
{
    set_host_services(previous_);
}
