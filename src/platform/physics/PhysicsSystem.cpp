#include "platform/physics/PhysicsSystem.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/physics/Joint.h"
#include "platform/physics/RigidBody.h"

namespace bf {
namespace {

uint64_t Pack(Handle h) { return (uint64_t(h.generation) << 32) | h.index; }
Handle Unpack(uint64_t v) { return Handle{uint32_t(v & 0xffffffffu), uint32_t(v >> 32)}; }

Collider* ColliderFromUserData(uint64_t userData) { return dynamic_cast<Collider*>(Item::Resolve(Unpack(userData))); }

RigidBody* ActiveBodyOn(const Object& object)
{
    auto* rb = object.GetComponent<RigidBody>();
    return rb && rb->enabled ? rb : nullptr;
}

}  // namespace

PhysicsSystem::PhysicsSystem()
{
    world.SetContactListener([this](const TriggerContact& c) { OnContact(c); });
}

PhysicsSystem* PhysicsSystem::Of(const Scene& scene) { return scene.GetSystem<PhysicsSystem>(); }

void PhysicsSystem::Register(Collider& collider)
{
    Object& object = collider.GetObject();
    BodyDesc desc;
    desc.shape = collider.Shape();
    desc.position = object.transform.GetPosition();
    desc.rotation = object.transform.GetRotation();
    desc.scale = object.transform.GetLossyScale();
    desc.isTrigger = collider.isTrigger;
    desc.layer = uint32_t(std::clamp(object.layer, 0, 31));
    desc.userData = Pack(collider.GetHandle());
    desc.kind = BodyKind::Kinematic;
    if (RigidBody* rb = ActiveBodyOn(object)) {
        desc.kind = rb->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
        desc.mass = rb->mass > 0.0f ? rb->mass : 1.0f;
        desc.useGravity = rb->useGravity;
        desc.linearDamping = rb->drag;
        desc.angularDamping = rb->angularDrag;
    }
    collider.body = world.AddBody(desc);
    collider.system = this;
    collider.syncedPosition = desc.position;
    collider.syncedRotation = desc.rotation;
    collider.syncedScale = desc.scale;
    colliders.push_back(&collider);
}

void PhysicsSystem::Unregister(Collider& collider)
{
    world.RemoveBody(collider.body);
    collider.body = {};
    collider.system = nullptr;
    std::erase(colliders, Ref<Collider>(&collider));
}

void PhysicsSystem::RequestJoint(Joint& joint) { pendingJoints.push_back(&joint); }

void PhysicsSystem::ReleaseJoint(Joint& joint)
{
    world.RemoveJoint(joint.joint);
    joint.joint = {};
    std::erase(pendingJoints, Ref<Joint>(&joint));
}

void PhysicsSystem::ConnectPendingJoints()
{
    // A joint waits until both of its bodies are in the world: the other body's object may wake later
    // in the same activation pass.
    std::vector<Ref<Joint>> waiting;
    for (const auto& ref : pendingJoints) {
        Joint* joint = ref.Get();
        if (!joint || !joint->IsActivated()) {
            continue;
        }
        auto* own = joint->GetObject().GetComponent<Collider>();
        RigidBody* other = joint->connectedBody.Get();
        auto* otherCollider = other ? other->GetObject().GetComponent<Collider>() : nullptr;
        if (!own || !otherCollider || own->Body().IsNone() || otherCollider->Body().IsNone()) {
            waiting.push_back(ref);
            continue;
        }
        const Transform& t = joint->GetTransform();
        JointDesc desc;
        desc.kind = joint->kind;
        desc.bodyA = own->Body();
        desc.bodyB = otherCollider->Body();
        desc.pivot = t.TransformPoint(joint->anchor);
        desc.axis = glm::normalize(t.GetRotation() * joint->axis);
        desc.lowerAngleDegrees = joint->lowerAngle;
        desc.upperAngleDegrees = joint->upperAngle;
        desc.swingSpanDegrees = joint->swingSpan;
        desc.twistSpanDegrees = joint->twistSpan;
        joint->joint = world.AddJoint(desc);
    }
    pendingJoints.swap(waiting);
}

void PhysicsSystem::SyncPlacements()
{
    for (const auto& ref : colliders) {
        Collider* c = ref.Get();
        if (!c || c->body.IsNone()) {
            continue;
        }
        // Code may place any body, dynamic ones too (a clone put where another body fell): a transform that
        // differs from what the world last saw moves the body there, keeping its velocity.
        const Transform::Placement placed = c->GetTransform().GetPlacement();
        const glm::vec3 p = placed.position;
        const glm::quat q = placed.rotation;
        if (p != c->syncedPosition || q != c->syncedRotation) {
            world.SetTransform(c->body, p, q);
            c->syncedPosition = p;
            c->syncedRotation = q;
        }
        const glm::vec3 s = placed.lossyScale;
        if (s != c->syncedScale) {
            world.SetScale(c->body, s);
            c->syncedScale = s;
        }
    }
}

void PhysicsSystem::WriteBackDynamic()
{
    // A transform that is no longer where the world last saw it was placed by code during the step (a
    // clone made and put in place by a contact handler, say): the code's placement wins, and the next
    // sync moves the body there, as it would have before the step. Every body is looked at before any
    // is written back, since writing one back moves the objects below it.
    std::vector<Collider*>& settled = writeBackScratch;
    settled.clear();
    for (const auto& ref : colliders) {
        Collider* c = ref.Get();
        if (!c || c->body.IsNone()) {
            continue;
        }
        RigidBody* rb = ActiveBodyOn(c->GetObject());
        if (!rb || rb->isKinematic) {
            continue;
        }
        const Transform::Placement seen = c->GetTransform().GetPlacement();
        if (seen.position == c->syncedPosition && seen.rotation == c->syncedRotation) {
            settled.push_back(c);
        }
    }
    for (Collider* c : settled) {
        const BodyPose pose = world.GetTransform(c->body);
        Transform& t = c->GetTransform();
        t.SetPosition(pose.position);
        t.SetRotation(pose.rotation);
        c->syncedPosition = pose.position;
        c->syncedRotation = pose.rotation;
    }
}

void PhysicsSystem::OnContact(const TriggerContact& contact)
{
    Collider* a = ColliderFromUserData(contact.userDataA);
    Collider* b = ColliderFromUserData(contact.userDataB);
    if (!a || !b || !scene) {
        return;
    }
    const Ref<Collider> refA = a;
    const Ref<Collider> refB = b;
    auto deliver = [](Collider& self, Collider& other) {
        Object& object = self.GetObject();
        if (object.IsDestroyed() || !object.ActiveInHierarchy()) {
            return;
        }
        // A handler may add or remove components; GetComponents hands out a snapshot.
        for (Behaviour* behaviour : object.GetComponents<Behaviour>()) {
            if (behaviour->IsActiveAndEnabled()) {
                behaviour->OnTriggerEnter(other);
            }
        }
    };
    deliver(*a, *b);
    if (refA.Get() && refB.Get()) {
        deliver(*b, *a);
    }
}

void PhysicsSystem::FixedUpdate(Scene& s, float deltaTime)
{
    scene = &s;
    // Bodies first, then joints: a joint's pivot is taken from where its bodies stand now.
    SyncPlacements();
    ConnectPendingJoints();
    accumulator += deltaTime;
    // Frame times such as 1/60 do not sum exactly; a hair of slack keeps whole steps whole.
    constexpr double kStep = PhysicsWorld::kFixedStepSeconds;
    // Joining joints moves nothing, so the first step finds the bodies as placed above; later steps
    // look again, as a written-back pose can read back a hair off under a parent.
    bool placed = true;
    while (accumulator + 1e-7 >= kStep) {
        accumulator -= kStep;
        if (!placed) {
            SyncPlacements();
        }
        placed = false;
        world.StepFixed();
        WriteBackDynamic();
        ++stepsTaken;
    }
}

void PhysicsSystem::OnUnload(Scene&) { accumulator = 0.0; }

std::optional<PhysicsHit> PhysicsSystem::Raycast(const Ray& ray, uint32_t layerMask) const
{
    const auto hit = world.Raycast(ray.origin, ray.direction, layerMask);
    if (!hit) {
        return std::nullopt;
    }
    Collider* c = ColliderFromUserData(hit->userData);
    if (!c) {
        return std::nullopt;
    }
    PhysicsHit out;
    out.point = hit->point;
    out.normal = hit->normal;
    out.distance = hit->distance;
    out.collider = c;
    out.object = &c->GetObject();
    return out;
}

}  // namespace bf
