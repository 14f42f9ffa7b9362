/*
 * Describes a sphere for physics: each Shape() call copies the current radius and inherited center
 * into a fresh ShapeDesc, leaving the box size and height at their defaults.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace bf {

class SphereCollider final : public ColliderOf<SphereCollider> {
public:
    static constexpr const char* kTypeName = "SphereCollider";

    float radius = 0.5f;

    ShapeDesc Shape() const override
    {
        ShapeDesc s;
        s.kind = ShapeKind::Sphere;
        s.radius = radius;
        s.center = center;
        return s;
    }
    void Fields(FieldVisitor& v) override
    {
        BaseFields(v);
        v("radius", radius);
    }
};

}  // namespace bf
