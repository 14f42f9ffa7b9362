#pragma once
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsId.h"
#include "platform/physics/ShapeDesc.h"

namespace bf {

class PhysicsSystem;

// A shape in the physics world, on any object; the object's layer selects it for ray casts. Without
// a dynamic RigidBody on its object it follows the object's transform (static or moved by code);
// with one, the body moves the object.
class Collider : public Component {
public:
    Collider() = default;
    // A copy carries the authored shape, not the original's place in the world.
    Collider(const Collider& other)
        : Component(other), isTrigger(other.isTrigger), center(other.center), walkable(other.walkable)
    {
    }

    bool isTrigger = false;
    glm::vec3 center{0.0f};
    bool walkable = false;  // the navigation mesh is baked from the walkable colliders of the shown level

    virtual ShapeDesc Shape() const = 0;

    // The point of this collider nearest to `point`, in world space.
    glm::vec3 ClosestPoint(glm::vec3 point) const;
    BodyId Body() const { return body; }

    void OnActivate() override;
    void OnDeactivate() override;

protected:
    void BaseFields(FieldVisitor& v)
    {
        v("isTrigger", isTrigger);
        v("center", center);
        v("walkable", walkable);
    }

private:
    friend class PhysicsSystem;
    friend class RigidBody;
    BodyId body;
    PhysicsSystem* system = nullptr;
    glm::vec3 syncedPosition{0.0f};
    glm::quat syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 syncedScale{1.0f};
};

template <class Derived>
using ColliderOf = ComponentOf<Derived, Collider>;

}  // namespace bf
