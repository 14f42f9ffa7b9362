#pragma once
#include "platform/core/Component.h"

namespace bf {

// Ground for the navigation mesh alone: a box whose top agents walk on, baked like a walkable collider
// but with no body in physics, so rays, triggers and falling bodies pass through it. For walkways laid
// at run time along something that has no collider of its own.
class NavWalkableBox final : public ComponentOf<NavWalkableBox> {
public:
    static constexpr const char* kTypeName = "NavWalkableBox";

    glm::vec3 size{1.0f};
    glm::vec3 center{0.0f};  // in the object's own units

    void Fields(FieldVisitor& v) override
    {
        v("size", size);
        v("center", center);
    }
};

}  // namespace bf
