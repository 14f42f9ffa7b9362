/*
 * Works out where objects stand in the world from local values chained through their parents.
 * Reads go through World, which checks the parent chain and recomputes only what changed; the
 * setters convert world values back to local ones and leave the cache for the next read to
 * refresh. SetParent combines both: it reads the world placement, relinks the hierarchy, then
 * writes the placement back under the new parent. The rotation helpers build quaternions for
 * LookAt and other callers.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Object.h"
#include "platform/log/Log.h"

namespace bf {

// Neither vector needs unit length, and `up` need not be perpendicular to the direction. A
// direction shorter than 1e-6 gives the identity rotation, which avoids dividing by zero.
glm::quat LookRotation(glm::vec3 direction, glm::vec3 up)
{
    const float length = glm::length(direction);
    if (length < 1e-6f) {
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    const glm::vec3 forward = direction / length;
    glm::vec3 right = glm::cross(up, forward);
    // The sign keeps right at +x both ways: forward (0, 1, 0) and forward (0, -1, 0) each give (1,
    // 0, 0).
    if (glm::length(right) < 1e-6f) {
        // Looking straight up or down: any right axis in the horizontal plane serves.
        right = glm::cross(glm::vec3(0.0f, 0.0f, -1.0f) * glm::sign(forward.y), forward);
        if (glm::length(right) < 1e-6f) {
            right = glm::vec3(1.0f, 0.0f, 0.0f);
        }
    }
    right = glm::normalize(right);
    // The order matters: z cross x is +y, while the reverse would point down and make the basis a
    // mirror image, which no quaternion can express.
    const glm::vec3 trueUp = glm::cross(forward, right);
    glm::mat3 basis(right, trueUp, forward);
    return glm::normalize(glm::quat_cast(basis));
}

glm::quat EulerDegrees(glm::vec3 degrees)
{
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts first. Degrees (0, 90, 0) turn +z to +x.
    return qy * qx * qz;
}

namespace {

// Bit for bit, so that a value written back unchanged keeps the kept values and a -0 written over a
// +0 does not.
template <class T>
bool SameBits(const T& a, const T& b)
{
    // A NaN matches itself here, whereas == would force a recomputation on every read. T must have
    // no padding bytes.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Shared by all transforms and incremented before use, so stamps start at 1 and 0 stays free for
// "never made" and "no parent". Const reads write this and the cache, so they must not run on
// several threads at once.
uint64_t worldStampsMade = 0;

}  // namespace

// Recurses to the root first, so the parent's stamp is current before it is compared. If a
// grandparent moves, it gets a new stamp, its child sees that and takes a new one, and so on down
// to this transform.
const Transform::WorldValues& Transform::World() const
{
    const Transform* p = nullptr;
    const WorldValues* above = nullptr;
    if (Object* parentObject = parent.Get()) {
        p = &parentObject->transform;
        above = &p->World();
    }
    const uint64_t aboveStamp = above ? above->stamp : 0;
    if (worldCache.stamp != 0 && worldCache.fromParent == p && worldCache.fromParentStamp == aboveStamp &&
        SameBits(worldCache.fromPosition, localPosition) && SameBits(worldCache.fromRotation, localRotation) &&
        SameBits(worldCache.fromScale, localScale)) {
        return worldCache;
    }
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                            glm::scale(glm::mat4(1.0f), localScale);
    if (above) {
        worldCache.localToWorld = above->localToWorld * local;
        worldCache.position = glm::vec3(above->localToWorld * glm::vec4(localPosition, 1.0f));
        worldCache.rotation = above->rotation * localRotation;
        // Multiplied axis by axis, ignoring rotation: (2, 1, 1) over (1, 3, 1) gives (2, 3, 1)
        // however the child is turned.
        worldCache.lossyScale = above->lossyScale * localScale;
    } else {
        worldCache.localToWorld = local;
        worldCache.position = localPosition;
        worldCache.rotation = localRotation;
        worldCache.lossyScale = localScale;
    }
    // The kept inverse belongs to the previous matrix; WorldToLocal makes a new one when next
    // asked.
    worldCache.hasInverse = false;
    worldCache.fromPosition = localPosition;
    worldCache.fromRotation = localRotation;
    worldCache.fromScale = localScale;
    worldCache.fromParent = p;
    worldCache.fromParentStamp = aboveStamp;
    worldCache.stamp = ++worldStampsMade;
    return worldCache;
}

// The inverse is costly and often not needed, so it is made on first use. Scales up the chain must
// not be zero, as such a matrix has no inverse.
glm::mat4 Transform::WorldToLocal() const
{
    const WorldValues& w = World();
    if (!w.hasInverse) {
        worldCache.worldToLocal = glm::inverse(w.localToWorld);
        worldCache.hasInverse = true;
    }
    return worldCache.worldToLocal;
}

void Transform::SetPosition(glm::vec3 world)
{
    if (Object* p = parent.Get()) {
        // Undoes the parent's scale as well: under a parent at (10, 0, 0) with scale 2, world (14,
        // 0, 0) becomes local (2, 0, 0).
        localPosition = glm::vec3(p->transform.WorldToLocal() * glm::vec4(world, 1.0f));
    } else {
        localPosition = world;
    }
}

void Transform::SetRotation(glm::quat world)
{
    if (Object* p = parent.Get()) {
        // World rotation is parent times local, so the parent's inverse goes on the left.
        // Normalizing keeps rounding errors from building up.
        localRotation = glm::normalize(glm::inverse(p->transform.GetRotation()) * world);
    } else {
        localRotation = glm::normalize(world);
    }
}

void Transform::LookAt(glm::vec3 target, glm::vec3 up)
{
    const glm::vec3 direction = target - GetPosition();
    // Returning keeps the present rotation; LookRotation would reset it to identity.
    if (glm::length(direction) < 1e-6f) {
        return;
    }
    SetRotation(LookRotation(direction, up));
}

bool Transform::SetParent(Object* newParent, bool worldPositionStays)
{
    // An object under itself, or under one of its own children, would make the hierarchy a loop that
    // every walk up or down it follows for ever.
    for (const Object* o = newParent; o; o = o->transform.parent.Get()) {
        if (o == owner) {
            Log::Warning("scene: refused to put \"" + owner->name + "\" under \"" + newParent->name +
                         "\", which is " + (o == newParent ? "itself" : "one of its own children"));
            return false;
        }
    }
    // Must be read before relinking, since World follows the parent link.
    const glm::vec3 worldPosition = GetPosition();
    const glm::quat worldRotation = GetRotation();
    const glm::vec3 worldScale = GetLossyScale();

    if (Object* old = parent.Get()) {
        auto& siblings = old->transform.children;
        // Setting the same parent again moves the object to the end of its children.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), Ref<Object>(owner)), siblings.end());
    }
    parent = newParent;
    if (newParent) {
        newParent->transform.children.push_back(owner);
    }
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        if (newParent) {
            const glm::vec3 parentScale = newParent->transform.GetLossyScale();
            // World scale 3 under parent scale 2 gives 1.5. No local scale can restore an axis the
            // parent flattens to zero, so it becomes 0.
            localScale = glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : 0.0f,
                                   parentScale.y != 0 ? worldScale.y / parentScale.y : 0.0f,
                                   parentScale.z != 0 ? worldScale.z / parentScale.z : 0.0f);
        } else {
            localScale = worldScale;
        }
    }
    // Comes last, so that the owner sees the finished links and placement.
    owner->OnParentChanged();
    return true;
}

// Starts at the children, not at this object's own name. The first child with a matching name is
// taken without backtracking: if two are called "Arm" and only the second has a "Hand", "Arm/Hand"
// gives null.
Object* Transform::Find(const std::string& path) const
{
    const Transform* current = this;
    size_t start = 0;
    Object* found = nullptr;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        found = nullptr;
        for (const auto& child : current->children) {
            if (Object* c = child.Get(); c && c->name == part) {
                found = c;
                break;
            }
        }
        if (!found) {
            return nullptr;
        }
        current = &found->transform;
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return found;
}

}  // namespace bf
