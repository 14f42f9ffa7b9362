#pragma once
#include <glm/glm.hpp>

namespace bf {

class GameManager;
class Object;

inline constexpr float kRagdollLifeSeconds = 4.0f;

// What a dying unit hands over to its ragdoll; either may be none.
struct RagdollCarry {
    Object* drip = nullptr;   // the dripping effect of the killing arrow
    Object* arrow = nullptr;  // the arrow stuck in the unit
};

// The first half of the swap shared by both armies: a clone of the controller's ragdoll where the unit
// stands, the carried objects moved onto its body, the unit's material on its renderers and the
// impulse on its body. The unit itself is left standing, since an enemy still drops its coins from it;
// end it with RetireUnit.
Object& SpawnRagdoll(GameManager& manager, Object& unit, const Object& unitBodyMesh, RagdollCarry carry,
                     glm::vec3 impulse);

// The unit goes at the end of this frame, its ragdoll kRagdollLifeSeconds later.
void RetireUnit(Object& unit, Object& ragdoll);

}  // namespace bf
