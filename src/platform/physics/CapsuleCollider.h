/*
 * A capsule collider whose Shape copies the current radius, height and inherited center, so later
 * changes to the fields do not reach a description already handed out.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace bf {

// Stands along the object's local y axis.
class CapsuleCollider final : public ColliderOf<CapsuleCollider> {
public:
    static constexpr const char* kTypeName = "CapsuleCollider";

    float radius = 0.5f;
    float height = 2.0f;

    ShapeDesc Shape() const override
    {
        ShapeDesc s;
        s.kind = ShapeKind::Capsule;
        s.radius = radius;
        s.height = height;
        s.center = center;
        return s;
    }
    void Fields(FieldVisitor& v) override
    {
        // The base class's fields are not visited without this call.
        BaseFields(v);
        v("radius", radius);
        v("height", height);
    }
};

}  // namespace bf
