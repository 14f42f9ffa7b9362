/*
 * Passes an agent's orders to its navigation system while it has one, and otherwise only records
 * them in the agent's own fields.
 */
#include "platform/navigation/NavMeshAgent.h"

#include "platform/core/Scene.h"
#include "platform/navigation/NavigationSystem.h"

namespace bf {

bool NavMeshAgent::SetDestination(glm::vec3 target)
{
    if (!system) {
        destination = target;
        hasDestination = true;
        // False although the target is kept: no system has looked for a path yet.
        return false;
    }
    return system->SetDestination(*this, target);
}

void NavMeshAgent::Stop()
{
    if (system) {
        system->Stop(*this);
    } else {
        isStopped = true;
    }
}

void NavMeshAgent::OnActivate()
{
    if (NavigationSystem* nav = NavigationSystem::Of(GetScene())) {
        nav->Register(*this);
    }
}

void NavMeshAgent::OnDeactivate()
{
    if (system) {
        system->Unregister(*this);
    }
}

}  // namespace bf
