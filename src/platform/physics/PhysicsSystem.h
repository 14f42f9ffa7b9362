#pragma once
#include <optional>
#include <vector>

#include "platform/core/Ray.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace bf {

class Object;
class Joint;

struct PhysicsHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    Object* object = nullptr;
};

// The scene's side of the physics world: colliders enter and leave it with their objects, kinematic
// ones follow their transforms, dynamic ones move their objects, and trigger contacts reach the
// behaviours of both objects.
class PhysicsSystem final : public SceneSystem {
public:
    PhysicsSystem();
    static PhysicsSystem* Of(const Scene& scene);

    std::optional<PhysicsHit> Raycast(const Ray& ray, uint32_t layerMask) const;
    PhysicsWorld& World() { return world; }
    const PhysicsWorld& World() const { return world; }
    int StepsTaken() const { return stepsTaken; }

    void FixedUpdate(Scene& scene, float deltaTime) override;
    void OnUnload(Scene& scene) override;

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void RequestJoint(Joint& joint);
    void ReleaseJoint(Joint& joint);

private:
    void SyncPlacements();
    void WriteBackDynamic();
    void ConnectPendingJoints();
    void OnContact(const TriggerContact& contact);

    PhysicsWorld world;
    std::vector<Ref<Collider>> colliders;
    std::vector<Ref<Joint>> pendingJoints;
    std::vector<Collider*> writeBackScratch;  // kept between steps, so a steady step allocates nothing
    double accumulator = 0.0;
    int stepsTaken = 0;
    Scene* scene = nullptr;
};

}  // namespace bf
