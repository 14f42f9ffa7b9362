/*
 * A box collider: Shape fills a new description from the current size and the inherited center,
 * and Fields visits the shared fields before the size.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace bf {

class BoxCollider final : public ColliderOf<BoxCollider> {
public:
    static constexpr const char* kTypeName = "BoxCollider";

    glm::vec3 size{1.0f};

    ShapeDesc Shape() const override
    {
        ShapeDesc s;
        s.kind = ShapeKind::Box;
        s.size = size;
        s.center = center;
        return s;
    }
    void Fields(FieldVisitor& v) override
    {
        BaseFields(v);
        v("size", size);
    }
};

}  // namespace bf
