#pragma once
#include <cstdint>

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

// How every death of either army ends, whatever the blow: a clone of the controller's ragdoll where
// the unit stands, the carried objects moved onto its body, the unit's material on its renderers and
// the impulse on its body; then a dead enemy's coins (`coinsToDrop`, none for a soldier) drop from
// where it stood; then the unit goes at the end of this frame, its ragdoll kRagdollLifeSeconds later.
void ReplaceWithRagdoll(GameManager& manager, Object& unit, const Object& unitBodyMesh, RagdollCarry carry,
                        glm::vec3 impulse, int32_t coinsToDrop = 0);

}  // namespace bf
