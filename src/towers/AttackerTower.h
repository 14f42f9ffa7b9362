#pragma once
#include "platform/core/Behaviour.h"

namespace bf {

// Sits on a tower and names the shooter standing on it; nothing in play reads it.
class AttackerTower final : public BehaviourOf<AttackerTower> {
public:
    static constexpr const char* kTypeName = "AttackerTower";

    Ref<Object> attacker;

    void Fields(FieldVisitor& v) override { v("attacker", attacker); }
};

}  // namespace bf
