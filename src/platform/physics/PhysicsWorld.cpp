#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bf {

namespace {

constexpr float kMinShapeDimension = 1e-3f;
constexpr float kRayLength = 1e5f;
// Bullet keeps contact points a little before touching; a pair counts as touching only from here.
constexpr float kTouchToleranceMeters = 1e-3f;
constexpr float kDefaultGravity = -9.81f;
// Bullet keeps pools of contact manifolds and pair algorithms, allocated whole when the world is made
// (4096 of each by default, 3.6 MiB of manifolds alone) and reaching for the heap once a pool is used
// up. A level of the campaign has a median of about 570 manifolds at once (one per pair of touching
// boxes): a pool of 1024 serves most of the game, the battles' heavier moments take the rest from
// the heap and give it back.
constexpr int kManifoldPoolSize = 1024;
constexpr int kAlgorithmPoolSize = 1024;

btDefaultCollisionConstructionInfo PoolSizes()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kManifoldPoolSize;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPoolSize;
    return info;
}

// Bullet's solver grows its constraint pools by doubling while it converts one batch of contacts and
// never gives them back: a pile of coins (thousands of touching pairs, three rolling-friction rows per
// contact) left them at twice the pile's need for the rest of the run, and the doubling itself briefly
// held the old pool and the new one together. Here each pool is sized once per batch to what that
// batch can use at most, and a pool far above what a whole step used is given back after the step.
// Only memory changes: the rows, their order and the arithmetic are Bullet's own.
class PooledSolver final : public btSequentialImpulseConstraintSolver {
public:
    // After each step: pools above twice the step's largest batch (and above a small floor) shrink to it.
    void TrimPools()
    {
        Trim(m_tmpSolverContactConstraintPool, stepPeak.contacts);
        Trim(m_tmpSolverContactFrictionConstraintPool, stepPeak.friction);
        Trim(m_tmpSolverContactRollingFrictionConstraintPool, stepPeak.rolling);
        Trim(m_orderTmpConstraintPool, stepPeak.contacts);
        Trim(m_orderFrictionConstraintPool, stepPeak.friction);
        stepPeak = {};
    }

protected:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                          int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override
    {
        // Upper bounds of what convertContact adds per contact point: one contact row, one friction row
        // per friction direction and, with rolling friction, a spinning row and two rolling rows.
        int points = 0;
        for (int i = 0; i < numManifolds; i++)
            points += manifolds[i]->getNumContacts();
        int frictionPerPoint = (info.m_solverMode & SOLVER_USE_2_FRICTION_DIRECTIONS) ? 2 : 1;
        Rows need{points, points * frictionPerPoint, points * 3};
        Reserve(m_tmpSolverContactConstraintPool, need.contacts);
        Reserve(m_tmpSolverContactFrictionConstraintPool, need.friction);
        Reserve(m_tmpSolverContactRollingFrictionConstraintPool, need.rolling);
        Reserve(m_orderTmpConstraintPool, need.contacts);
        Reserve(m_orderFrictionConstraintPool, need.friction);
        stepPeak.contacts = std::max(stepPeak.contacts, need.contacts);
        stepPeak.friction = std::max(stepPeak.friction, need.friction);
        stepPeak.rolling = std::max(stepPeak.rolling, need.rolling);
        return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
            bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    }

private:
    // Below this many rows a pool is kept whatever the step used: it is small, and refilling it every
    // step would only churn the heap.
    static constexpr int kKeptRows = 256;

    struct Rows {
        int contacts = 0;
        int friction = 0;
        int rolling = 0;
    };
    Rows stepPeak;

    // The pools are empty between batches (Bullet resizes them to zero when a batch ends), so growing
    // one moves nothing.
    template <typename Array>
    static void Reserve(Array& pool, int rows)
    {
        if (pool.capacity() < rows) {
            pool.clear();
            pool.reserve(rows);
        }
    }

    template <typename Array>
    static void Trim(Array& pool, int peakRows)
    {
        if (pool.capacity() <= kKeptRows || pool.capacity() <= 2 * peakRows)
            return;
        pool.clear();
        pool.reserve(std::max(peakRows, kKeptRows));
    }
};

btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(float(v.x()), float(v.y()), float(v.z())); }
btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
glm::quat ToGlm(const btQuaternion& q) { return glm::quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }

glm::quat Normalised(const glm::quat& q)
{
    float length = glm::length(q);
    return length > 0.0f ? q / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// The shape after scaling, and the dimensions ClosestPoint needs (Bullet keeps some inside margins).
struct ScaledShape {
    std::unique_ptr<btCollisionShape> shape;
    glm::vec3 halfExtents{0.0f};  // box
    float radius = 0.0f;          // sphere, capsule, cylinder
    float halfHeight = 0.0f;      // capsule: half the straight part; cylinder: half the height
    glm::vec3 center{0.0f};       // scaled centre offset in the body's frame
};

ScaledShape BuildShape(const ShapeDesc& desc, const glm::vec3& scale)
{
    glm::vec3 s = glm::abs(scale);
    float radialScale = std::max(s.x, s.z);
    ScaledShape out;
    out.center = desc.center * scale;
    switch (desc.kind) {
    case ShapeKind::Box:
        out.halfExtents = glm::max(desc.size * s * 0.5f, glm::vec3(kMinShapeDimension));
        out.shape = std::make_unique<btBoxShape>(ToBt(out.halfExtents));
        break;
    case ShapeKind::Sphere:
        out.radius = std::max(desc.radius * std::max(radialScale, s.y), kMinShapeDimension);
        out.shape = std::make_unique<btSphereShape>(out.radius);
        break;
    case ShapeKind::Capsule: {
        out.radius = std::max(desc.radius * radialScale, kMinShapeDimension);
        float straight = std::max(desc.height * s.y - 2.0f * out.radius, 0.0f);
        out.halfHeight = straight * 0.5f;
        out.shape = std::make_unique<btCapsuleShape>(out.radius, straight);
        break;
    }
    case ShapeKind::Cylinder:
        out.radius = std::max(desc.radius * radialScale, kMinShapeDimension);
        out.halfHeight = std::max(desc.height * s.y * 0.5f, kMinShapeDimension);
        out.shape = std::make_unique<btCylinderShape>(btVector3(out.radius, out.halfHeight, out.radius));
        break;
    }
    return out;
}

// In the shape's own frame (centred, unrotated); exact for every kind.
glm::vec3 ClosestPointLocal(ShapeKind kind, const ScaledShape& s, const glm::vec3& p)
{
    switch (kind) {
    case ShapeKind::Box:
        return glm::clamp(p, -s.halfExtents, s.halfExtents);
    case ShapeKind::Sphere: {
        float d = glm::length(p);
        return d <= s.radius ? p : p * (s.radius / d);
    }
    case ShapeKind::Capsule: {
        glm::vec3 axisPoint(0.0f, std::clamp(p.y, -s.halfHeight, s.halfHeight), 0.0f);
        glm::vec3 offset = p - axisPoint;
        float d = glm::length(offset);
        return d <= s.radius ? p : axisPoint + offset * (s.radius / d);
    }
    case ShapeKind::Cylinder: {
        // A disc times an interval: the two projections are independent.
        glm::vec3 out(p.x, std::clamp(p.y, -s.halfHeight, s.halfHeight), p.z);
        float radial = std::sqrt(p.x * p.x + p.z * p.z);
        if (radial > s.radius) {
            out.x *= s.radius / radial;
            out.z *= s.radius / radial;
        }
        return out;
    }
    }
    return p;
}

struct BodySlot {
    uint32_t generation = 1;
    bool alive = false;
    BodyKind kind = BodyKind::Static;
    ShapeDesc shapeDesc;
    glm::vec3 scale{1.0f};
    float mass = 0.0f;
    bool isTrigger = false;
    uint32_t layer = 0;
    uint64_t userData = 0;
    ScaledShape shape;
    std::unique_ptr<btRigidBody> body;
    glm::vec3 pendingForce{0.0f};
    bool hasPendingForce = false;
    std::vector<JointId> joints;
};

struct JointSlot {
    uint32_t generation = 1;
    bool alive = false;
    BodyId bodyA;
    BodyId bodyB;
    std::unique_ptr<btTypedConstraint> constraint;
};

// Bullet pairs static and kinematic bodies with nothing by default. Walking characters and projectiles
// are kinematic and trigger areas static, so those pairs must meet when a trigger is involved; pairs of bodies that can
// neither respond nor report are dropped here, before any narrow-phase work.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        if (!a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject())
            return true;
        if (a->isStaticObject() && b->isStaticObject())
            return false;
        return !a->hasContactResponse() || !b->hasContactResponse();
    }
};

// Bullet refreshes every active body's broadphase box at the start of each step, kinematic ones too,
// although a kinematic body only moves where SetTransform puts it, and SetTransform has already
// refreshed its box for the ray casts in between. A body refreshed that way since the last step keeps
// its box: the second refresh would compute the same box, which the tree already contains, and only
// move the body within the list of boxes changed this step, whose order matters only for bodies that
// then stay unchanged for two steps (no active body does). Pairs, their order and contacts are unchanged.
class KinematicAwareWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Called after refreshing a kinematic body's box; holds until the end of the next step.
    static void MarkBoxCurrent(btCollisionObject& body, int step) { body.setUserIndex3(step); }

    int StepSerial() const { return stepSerial; }
    void EndStep() { ++stepSerial; }

    void updateAabbs() override
    {
        for (int i = 0; i < m_collisionObjects.size(); i++) {
            btCollisionObject* object = m_collisionObjects[i];
            if (!m_forceUpdateAllAabbs && !object->isActive())
                continue;
            if (object->isKinematicObject() && object->getUserIndex3() == stepSerial)
                continue;
            updateSingleAabb(object);
        }
    }

private:
    int stepSerial = 0;  // Bullet's user index 3 starts at -1: no body is current before its first refresh
};

struct PairKey {
    uint32_t slotA;  // lower slot first
    uint32_t slotB;
    uint32_t generationA;
    uint32_t generationB;
    auto operator<=>(const PairKey&) const = default;
};

}  // namespace

struct PhysicsWorld::Impl {
    // Declared before the world, which points at them, so that they outlive it.
    PairFilter pairFilter;
    btDefaultCollisionConfiguration configuration{PoolSizes()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    PooledSolver solver;
    KinematicAwareWorld world{&dispatcher, &broadphase, &solver, &configuration};

    std::vector<BodySlot> bodies;
    std::vector<uint32_t> freeBodies;
    std::vector<uint32_t> removedInStep;
    std::vector<JointSlot> joints;
    std::vector<uint32_t> freeJoints;
    std::vector<uint32_t> forcedBodies;
    std::vector<PairKey> touching;  // sorted; the pairs touching after the previous step
    std::vector<PairKey> scratch;
    std::vector<PairKey> began;
    ContactListener listener;
    int liveBodies = 0;
    bool inStep = false;

    Impl()
    {
        world.setGravity(btVector3(0, kDefaultGravity, 0));
        world.getPairCache()->setOverlapFilterCallback(&pairFilter);
        // Every moving body is active and refreshed by Bullet; a static one is refreshed where it is moved.
        world.setForceUpdateAllAabbs(false);
        // Pairs are found once per step over the whole tree, not on every SetTransform: kinematic
        // bodies are moved every frame, and ray casts need only the boxes, not the pairs.
        broadphase.m_deferedcollide = true;
    }

    ~Impl()
    {
        for (JointSlot& j : joints)
            if (j.constraint)
                world.removeConstraint(j.constraint.get());
        for (BodySlot& b : bodies)
            if (b.body)
                world.removeRigidBody(b.body.get());
    }

    BodySlot* Find(BodyId id)
    {
        if (id.index == 0 || id.index > bodies.size())
            return nullptr;
        BodySlot& slot = bodies[id.index - 1];
        return slot.alive && slot.generation == id.generation ? &slot : nullptr;
    }
    const BodySlot* Find(BodyId id) const { return const_cast<Impl*>(this)->Find(id); }

    JointSlot* Find(JointId id)
    {
        if (id.index == 0 || id.index > joints.size())
            return nullptr;
        JointSlot& slot = joints[id.index - 1];
        return slot.alive && slot.generation == id.generation ? &slot : nullptr;
    }

    BodyId IdOf(uint32_t slot) const { return BodyId{slot + 1, bodies[slot].generation}; }

    btTransform BodyTransform(const BodySlot& s, const glm::vec3& position, const glm::quat& rotation) const
    {
        glm::quat r = Normalised(rotation);
        return btTransform(ToBt(r), ToBt(position + r * s.shape.center));
    }

    void ApplyMassProps(BodySlot& s)
    {
        if (s.kind != BodyKind::Dynamic)
            return;
        btVector3 inertia(0, 0, 0);
        s.shape.shape->calculateLocalInertia(s.mass, inertia);
        s.body->setMassProps(s.mass, inertia);
        s.body->updateInertiaTensor();
    }

    void DestroyJoint(uint32_t index)
    {
        JointSlot& j = joints[index];
        world.removeConstraint(j.constraint.get());
        j.constraint.reset();
        j.alive = false;
        j.generation++;
        freeJoints.push_back(index);
    }

    void DestroyBody(uint32_t index)
    {
        BodySlot& s = bodies[index];
        world.removeRigidBody(s.body.get());
        s.body.reset();
        s.shape = ScaledShape{};
        s.joints.clear();
        s.hasPendingForce = false;
        s.generation++;
        freeBodies.push_back(index);
    }

    bool IsTouching(const btPersistentManifold& manifold) const
    {
        for (int i = 0; i < manifold.getNumContacts(); i++)
            if (manifold.getContactPoint(i).getDistance() <= kTouchToleranceMeters)
                return true;
        return false;
    }

    void CollectTouchingTriggerPairs(std::vector<PairKey>& out)
    {
        out.clear();
        int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; i++) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* a = manifold->getBody0();
            const btCollisionObject* b = manifold->getBody1();
            if (a->hasContactResponse() && b->hasContactResponse())
                continue;
            if (!IsTouching(*manifold))
                continue;
            auto slotA = uint32_t(a->getUserIndex());
            auto slotB = uint32_t(b->getUserIndex());
            if (slotA > slotB)
                std::swap(slotA, slotB);
            out.push_back(PairKey{slotA, slotB, bodies[slotA].generation, bodies[slotB].generation});
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
};

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

BodyId PhysicsWorld::AddBody(const BodyDesc& desc)
{
    assert(desc.layer < 32 && "layer must be 0..31");
    assert((desc.kind != BodyKind::Dynamic || desc.mass > 0.0f) && "a dynamic body needs a positive mass");

    uint32_t index;
    if (!impl->freeBodies.empty()) {
        index = impl->freeBodies.back();
        impl->freeBodies.pop_back();
    } else {
        index = uint32_t(impl->bodies.size());
        impl->bodies.emplace_back();
    }
    BodySlot& s = impl->bodies[index];
    s.alive = true;
    s.kind = desc.kind;
    s.shapeDesc = desc.shape;
    s.scale = desc.scale;
    s.mass = desc.kind == BodyKind::Dynamic ? desc.mass : 0.0f;
    s.isTrigger = desc.isTrigger;
    s.layer = desc.layer & 31u;
    s.userData = desc.userData;
    s.shape = BuildShape(desc.shape, desc.scale);
    s.pendingForce = glm::vec3(0.0f);
    s.hasPendingForce = false;

    btVector3 inertia(0, 0, 0);
    if (s.kind == BodyKind::Dynamic)
        s.shape.shape->calculateLocalInertia(s.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(s.mass, nullptr, s.shape.shape.get(), inertia);
    info.m_startWorldTransform = impl->BodyTransform(s, desc.position, desc.rotation);
    info.m_friction = desc.friction;
    info.m_restitution = desc.restitution;
    info.m_linearDamping = desc.linearDamping;
    info.m_angularDamping = desc.angularDamping;
    info.m_rollingFriction = desc.rollingFriction;
    info.m_spinningFriction = desc.rollingFriction;
    s.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *s.body;
    body.setUserIndex(int(index));

    int flags = body.getCollisionFlags();
    // Bullet marks every massless body static; a kinematic one must not be, or it is never paired.
    if (s.kind == BodyKind::Kinematic)
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    if (s.isTrigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body.setCollisionFlags(flags);
    if (s.kind == BodyKind::Dynamic && !desc.useGravity)
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);

    // All bodies share one group and mask; PairFilter decides which pairs meet.
    impl->world.addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (s.kind == BodyKind::Dynamic && !desc.useGravity)
        body.setGravity(btVector3(0, 0, 0));
    // Bullet tests no pair of two sleeping bodies, and puts static ones to sleep: a moved kinematic body
    // or any trigger must stay awake to be seen touching a resting one.
    if (s.kind == BodyKind::Kinematic || s.isTrigger)
        body.forceActivationState(DISABLE_DEACTIVATION);

    impl->liveBodies++;
    return impl->IdOf(index);
}

void PhysicsWorld::RemoveBody(BodyId id)
{
    BodySlot* s = impl->Find(id);
    if (!s)
        return;
    // Walk a copy: removing a joint edits the other body's list, and this one's.
    std::vector<JointId> attached = s->joints;
    for (JointId joint : attached)
        RemoveJoint(joint);
    s->alive = false;
    impl->liveBodies--;
    auto index = uint32_t(id.index - 1);
    if (impl->inStep)
        impl->removedInStep.push_back(index);
    else
        impl->DestroyBody(index);
}

bool PhysicsWorld::IsValid(BodyId id) const { return impl->Find(id) != nullptr; }

int PhysicsWorld::BodyCount() const { return impl->liveBodies; }

void PhysicsWorld::SetTransform(BodyId id, const glm::vec3& position, const glm::quat& rotation)
{
    BodySlot* s = impl->Find(id);
    if (!s)
        return;
    btTransform transform = impl->BodyTransform(*s, position, rotation);
    btRigidBody& body = *s->body;
    if (transform == body.getWorldTransform())
        return;
    body.setWorldTransform(transform);
    // A kinematic body keeps its previous transform: Bullet derives its velocity from the move over the
    // next step, so that it pushes dynamic bodies along.
    if (s->kind != BodyKind::Kinematic)
        body.setInterpolationWorldTransform(transform);
    if (s->kind == BodyKind::Dynamic)
        body.activate(true);
    // Ray casts before the next step must see the body where it now is.
    impl->world.updateSingleAabb(&body);
    if (s->kind == BodyKind::Kinematic)
        KinematicAwareWorld::MarkBoxCurrent(body, impl->world.StepSerial());
}

BodyPose PhysicsWorld::GetTransform(BodyId id) const
{
    const BodySlot* s = impl->Find(id);
    if (!s)
        return {};
    const btTransform& t = s->body->getWorldTransform();
    glm::quat rotation = ToGlm(t.getRotation());
    return BodyPose{ToGlm(t.getOrigin()) - rotation * s->shape.center, rotation};
}

void PhysicsWorld::SetScale(BodyId id, const glm::vec3& scale)
{
    BodySlot* s = impl->Find(id);
    if (!s || scale == s->scale)
        return;
    BodyPose pose = GetTransform(id);
    btRigidBody& body = *s->body;
    // The pair algorithms still point at the old shape; drop them before it goes.
    impl->world.getPairCache()->cleanProxyFromPairs(body.getBroadphaseHandle(), &impl->dispatcher);
    ScaledShape old = std::move(s->shape);
    s->scale = scale;
    s->shape = BuildShape(s->shapeDesc, scale);
    body.setCollisionShape(s->shape.shape.get());
    impl->ApplyMassProps(*s);
    btTransform transform = impl->BodyTransform(*s, pose.position, pose.rotation);
    body.setWorldTransform(transform);
    body.setInterpolationWorldTransform(transform);
    body.activate(true);
    impl->world.updateSingleAabb(&body);
    if (s->kind == BodyKind::Kinematic)
        KinematicAwareWorld::MarkBoxCurrent(body, impl->world.StepSerial());
}

uint64_t PhysicsWorld::GetUserData(BodyId id) const
{
    const BodySlot* s = impl->Find(id);
    return s ? s->userData : 0;
}

void PhysicsWorld::AddForce(BodyId id, const glm::vec3& value, ForceMode mode)
{
    BodySlot* s = impl->Find(id);
    if (!s || s->kind != BodyKind::Dynamic)
        return;
    if (mode == ForceMode::Impulse) {
        s->body->activate(true);
        s->body->applyCentralImpulse(ToBt(value));
        return;
    }
    // Held here rather than in Bullet, which clears its forces after every step: a force added
    // between two steps must act on the next one whenever it comes.
    s->pendingForce += value;
    if (!s->hasPendingForce) {
        s->hasPendingForce = true;
        impl->forcedBodies.push_back(uint32_t(id.index - 1));
    }
}

glm::vec3 PhysicsWorld::GetVelocity(BodyId id) const
{
    const BodySlot* s = impl->Find(id);
    return s ? ToGlm(s->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetVelocity(BodyId id, const glm::vec3& velocity)
{
    BodySlot* s = impl->Find(id);
    if (!s || s->kind != BodyKind::Dynamic)
        return;
    s->body->activate(true);
    s->body->setLinearVelocity(ToBt(velocity));
}

JointId PhysicsWorld::AddJoint(const JointDesc& desc)
{
    BodySlot* a = impl->Find(desc.bodyA);
    BodySlot* b = impl->Find(desc.bodyB);
    if (!a || !b || a == b)
        return {};

    btRigidBody& bodyA = *a->body;
    btRigidBody& bodyB = *b->body;
    btTransform inverseA = bodyA.getWorldTransform().inverse();
    btTransform inverseB = bodyB.getWorldTransform().inverse();
    btVector3 pivot = ToBt(desc.pivot);

    // A frame at the pivot whose x axis is the joint axis: Bullet twists cone-twist joints about x and
    // hinges about z.
    glm::vec3 axis = glm::length(desc.axis) > 0.0f ? glm::normalize(desc.axis) : glm::vec3(1, 0, 0);
    glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    glm::vec3 side = glm::normalize(glm::cross(helper, axis));
    glm::vec3 up = glm::cross(axis, side);

    std::unique_ptr<btTypedConstraint> constraint;
    switch (desc.kind) {
    case JointKind::Ball:
        constraint = std::make_unique<btPoint2PointConstraint>(bodyA, bodyB, inverseA * pivot, inverseB * pivot);
        break;
    case JointKind::Hinge: {
        btTransform frame(btMatrix3x3(side.x, up.x, axis.x, side.y, up.y, axis.y, side.z, up.z, axis.z), pivot);
        auto hinge = std::make_unique<btHingeConstraint>(bodyA, bodyB, inverseA * frame, inverseB * frame);
        hinge->setLimit(glm::radians(desc.lowerAngleDegrees), glm::radians(desc.upperAngleDegrees));
        constraint = std::move(hinge);
        break;
    }
    case JointKind::ConeTwist: {
        btTransform frame(btMatrix3x3(axis.x, side.x, up.x, axis.y, side.y, up.y, axis.z, side.z, up.z), pivot);
        auto cone = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, inverseA * frame, inverseB * frame);
        float swing = glm::radians(desc.swingSpanDegrees);
        cone->setLimit(swing, swing, glm::radians(desc.twistSpanDegrees));
        constraint = std::move(cone);
        break;
    }
    }

    uint32_t index;
    if (!impl->freeJoints.empty()) {
        index = impl->freeJoints.back();
        impl->freeJoints.pop_back();
    } else {
        index = uint32_t(impl->joints.size());
        impl->joints.emplace_back();
    }
    JointSlot& j = impl->joints[index];
    j.alive = true;
    j.bodyA = desc.bodyA;
    j.bodyB = desc.bodyB;
    j.constraint = std::move(constraint);
    // Limbs overlap at their joints; they must not push each other apart.
    impl->world.addConstraint(j.constraint.get(), true);
    bodyA.activate(true);
    bodyB.activate(true);
    JointId id{index + 1, j.generation};
    a->joints.push_back(id);
    b->joints.push_back(id);
    return id;
}

void PhysicsWorld::RemoveJoint(JointId id)
{
    JointSlot* j = impl->Find(id);
    if (!j)
        return;
    for (BodyId bodyId : {j->bodyA, j->bodyB}) {
        if (BodySlot* s = impl->Find(bodyId)) {
            std::erase(s->joints, id);
            s->body->activate(true);
        }
    }
    impl->DestroyJoint(id.index - 1);
}

bool PhysicsWorld::IsValid(JointId id) const { return impl->Find(id) != nullptr; }

void PhysicsWorld::SetGravity(const glm::vec3& acceleration)
{
    impl->world.setGravity(ToBt(acceleration));
    // Bullet copies the world's gravity into each body when it is added; bodies without gravity keep zero.
    for (BodySlot& s : impl->bodies) {
        if (!s.alive || s.kind != BodyKind::Dynamic)
            continue;
        if (!(s.body->getFlags() & BT_DISABLE_WORLD_GRAVITY))
            s.body->setGravity(ToBt(acceleration));
        s.body->activate(true);
    }
}

glm::vec3 PhysicsWorld::GetGravity() const { return ToGlm(impl->world.getGravity()); }

void PhysicsWorld::SetContactListener(ContactListener listener) { impl->listener = std::move(listener); }

void PhysicsWorld::StepFixed()
{
    assert(!impl->inStep && "StepFixed called from inside a step");
    Impl& w = *impl;

    for (uint32_t index : w.forcedBodies) {
        BodySlot& s = w.bodies[index];
        if (!s.alive || !s.hasPendingForce)
            continue;
        s.body->activate(true);
        s.body->applyCentralForce(ToBt(s.pendingForce));
        s.pendingForce = glm::vec3(0.0f);
        s.hasPendingForce = false;
    }
    w.forcedBodies.clear();

    // No sub-steps of Bullet's own: one call, one step of exactly kFixedStepSeconds.
    w.world.stepSimulation(kFixedStepSeconds, 0, kFixedStepSeconds);
    w.world.EndStep();
    w.solver.TrimPools();

    w.CollectTouchingTriggerPairs(w.scratch);
    w.began.clear();
    std::set_difference(w.scratch.begin(), w.scratch.end(), w.touching.begin(), w.touching.end(),
                        std::back_inserter(w.began));
    std::swap(w.touching, w.scratch);

    w.inStep = true;
    for (const PairKey& pair : w.began) {
        if (!w.listener)
            break;
        BodyId a{pair.slotA + 1, pair.generationA};
        BodyId b{pair.slotB + 1, pair.generationB};
        // The listener may have removed either body while handling an earlier pair.
        const BodySlot* slotA = w.Find(a);
        const BodySlot* slotB = w.Find(b);
        if (!slotA || !slotB)
            continue;
        w.listener(TriggerContact{a, b, slotA->userData, slotB->userData});
    }
    w.inStep = false;

    // Last: the listener above may still have queried what it removed.
    for (uint32_t index : w.removedInStep)
        w.DestroyBody(index);
    w.removedInStep.clear();
}

namespace {

struct MaskedClosestRay : btCollisionWorld::ClosestRayResultCallback {
    const std::vector<BodySlot>& bodies;
    uint32_t layerMask;

    MaskedClosestRay(const btVector3& from, const btVector3& to, const std::vector<BodySlot>& bodies, uint32_t layerMask)
        : ClosestRayResultCallback(from, to), bodies(bodies), layerMask(layerMask)
    {
    }

    // Bodies removed from the contact listener are still in Bullet until the step ends.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const BodySlot& s = bodies[size_t(object->getUserIndex())];
        return s.alive && ((layerMask >> s.layer) & 1u);
    }
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                uint32_t layerMask) const
{
    float length = glm::length(direction);
    if (!(length > 0.0f) || !std::isfinite(length))
        return std::nullopt;
    glm::vec3 unit = direction / length;
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + unit * kRayLength);
    MaskedClosestRay callback(from, to, impl->bodies, layerMask);
    // Bullet's default ray test against convex shapes drifts over a segment this long and can miss a
    // cylinder's top altogether; the GJK convex cast stays exact.
    callback.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    impl->world.rayTest(from, to, callback);
    if (!callback.hasHit())
        return std::nullopt;
    auto slot = uint32_t(callback.m_collisionObject->getUserIndex());
    const BodySlot& s = impl->bodies[slot];
    RaycastHit hit;
    hit.body = impl->IdOf(slot);
    hit.userData = s.userData;
    hit.point = ToGlm(callback.m_hitPointWorld);
    hit.normal = glm::normalize(ToGlm(callback.m_hitNormalWorld));
    hit.distance = glm::dot(hit.point - origin, unit);
    return hit;
}

glm::vec3 PhysicsWorld::ClosestPoint(BodyId id, const glm::vec3& point) const
{
    const BodySlot* s = impl->Find(id);
    if (!s)
        return point;
    const btTransform& t = s->body->getWorldTransform();
    glm::vec3 local = ToGlm(t.invXform(ToBt(point)));
    glm::vec3 nearest = ClosestPointLocal(s->shapeDesc.kind, s->shape, local);
    if (nearest == local)
        return point;
    return ToGlm(t * ToBt(nearest));
}

}  // namespace bf
