/*
 * Passes a behaviour's routine, together with the behaviour, to its scene.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/Scene.h"

namespace bf {

void Behaviour::StartRoutine(Routine routine) { GetScene().StartRoutine(*this, std::move(routine)); }

}  // namespace bf
