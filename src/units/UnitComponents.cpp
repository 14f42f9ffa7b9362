#include "flow/GameComponents.h"
#include "platform/content/ComponentRegistry.h"
#include "units/Enemy.h"
#include "units/Player.h"
#include "units/Ragdoll.h"

namespace bf {

void RegisterUnitComponents()
{
    ComponentRegistry::Register<Player>();
    ComponentRegistry::Register<Enemy>();
    ComponentRegistry::Register<Ragdoll>();
}

}  // namespace bf
