/*
 * A cylinder collider that describes itself to physics through Shape, from its own radius and
 * height and the inherited center.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace bf {

// Stands along the object's local y axis.
class CylinderCollider final : public ColliderOf<CylinderCollider> {
public:
    static constexpr const char* kTypeName = "CylinderCollider";

    // The navigation bake reads radius, height and center directly, not through Shape.
    float radius = 0.5f;
    float height = 2.0f;

    ShapeDesc Shape() const override
    {
        ShapeDesc s;
        s.kind = ShapeKind::Cylinder;
        s.radius = radius;
        s.height = height;
        s.center = center;
        return s;
    }
    void Fields(FieldVisitor& v) override
    {
        BaseFields(v);
        v("radius", radius);
        v("height", height);
    }
};

}  // namespace bf
