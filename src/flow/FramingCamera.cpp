#include "flow/FramingCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "flow/FramingOverride.h"
#include "flow/PlayerSettings.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Projection.h"

namespace bf {
namespace {

constexpr float kMaxPitchDegrees = 89.0f;
constexpr const char* kPlayerTag = "Player";
constexpr const char* kEnemyTag = "Enemy";

// Unity-style critically damped spring: reaches the target without overshoot, and a target that
// jumps (a unit dies, the frame tightens) is followed without a jolt.
glm::vec3 SmoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float settleSeconds, float dt)
{
    const float omega = 2.0f / std::max(settleSeconds, 1e-3f);
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const glm::vec3 change = current - target;
    const glm::vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    return target + (change + temp) * decay;
}

// Along one screen axis (e: right or up, tangent: half the view's extent per unit of depth), the
// farthest forward the camera may stand, and the sideways range left to it there.
struct AxisFit {
    float lowBound = 0.0f;   // A: the sideways coordinate must be at least A + hi * tangent * forward
    float highBound = 0.0f;  // B: and at most B + lo * tangent * forward
    float lo = -1.0f, hi = 1.0f, tangent = 1.0f;

    float MaxForward() const { return (highBound - lowBound) / ((hi - lo) * tangent); }
    float Middle(float forward) const
    {
        return 0.5f * ((lowBound + hi * tangent * forward) + (highBound + lo * tangent * forward));
    }
};

AxisFit FitAxis(const std::vector<glm::vec3>& points, glm::vec3 e, glm::vec3 f, float tangent, float lo, float hi)
{
    AxisFit fit;
    fit.lo = lo, fit.hi = hi, fit.tangent = tangent;
    fit.lowBound = -std::numeric_limits<float>::max();
    fit.highBound = std::numeric_limits<float>::max();
    for (const glm::vec3& p : points) {
        const float a = glm::dot(e, p);
        const float b = glm::dot(f, p);
        fit.lowBound = std::max(fit.lowBound, a - hi * tangent * b);
        fit.highBound = std::min(fit.highBound, a - lo * tangent * b);
    }
    return fit;
}

// Whether every point shows inside the screen less `margins` from a camera at `at`.
bool AllInside(const std::vector<glm::vec3>& points, glm::vec3 at, glm::quat rotation, float fieldOfViewDegrees,
               float aspect, FramingMargins margins)
{
    const glm::quat toView = glm::inverse(rotation);
    const float tanV = std::tan(glm::radians(fieldOfViewDegrees) * 0.5f);
    for (const glm::vec3& p : points) {
        const glm::vec3 v = toView * (p - at);
        if (v.z <= 0.0f) {
            return false;
        }
        const float x = v.x / (v.z * tanV * aspect);
        const float y = v.y / (v.z * tanV);
        if (x < -1.0f + 2.0f * margins.left || x > 1.0f - 2.0f * margins.right || y < -1.0f + 2.0f * margins.bottom ||
            y > 1.0f - 2.0f * margins.top) {
            return false;
        }
    }
    return true;
}

bool IsLive(const Ref<Object>& ref)
{
    const Object* o = ref.Get();
    return o && !o->IsDestroyed();
}

}  // namespace

glm::vec3 FramingCamera::Fit(const std::vector<glm::vec3>& points, glm::quat rotation, float fieldOfViewDegrees,
                             float aspect, FramingMargins margins, float minDistance)
{
    const glm::vec3 r = rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 u = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 f = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    if (points.empty()) {
        return -f * minDistance;
    }
    const float tanV = std::tan(glm::radians(fieldOfViewDegrees) * 0.5f);
    const AxisFit h = FitAxis(points, r, f, tanV * aspect, -1.0f + 2.0f * margins.left, 1.0f - 2.0f * margins.right);
    const AxisFit v = FitAxis(points, u, f, tanV, -1.0f + 2.0f * margins.bottom, 1.0f - 2.0f * margins.top);
    float meanDepth = 0.0f;
    for (const glm::vec3& p : points) {
        meanDepth += glm::dot(f, p);
    }
    meanDepth /= float(points.size());
    // Standing further back than the tightest fit keeps every point inside on both axes.
    const float forward = std::min({h.MaxForward(), v.MaxForward(), meanDepth - minDistance});
    return r * h.Middle(forward) + u * v.Middle(forward) + f * forward;
}

glm::quat FramingCamera::ViewRotation() const
{
    const float pitch = std::clamp(pitchDegrees + pitchOffsetDegrees, -kMaxPitchDegrees, kMaxPitchDegrees);
    return EulerDegrees(glm::vec3(pitch, yawDegrees + yawOffsetDegrees, 0.0f));
}

void FramingCamera::FindOverride()
{
    yawOffsetDegrees = 0.0f;
    pitchOffsetDegrees = 0.0f;
    distanceScale = 1.0f;
    if (const Object* level = manager ? manager->currentLevel.Get() : nullptr) {
        if (const auto* o = level->GetComponent<FramingOverride>()) {
            yawOffsetDegrees = o->yawDegrees;
            pitchOffsetDegrees = o->pitchDegrees;
            distanceScale = o->distanceScale;
        }
    }
}

std::vector<glm::vec3> FramingCamera::FramedPoints(const GameManager& m, bool wholeBridge) const
{
    std::vector<glm::vec3> points;
    const glm::vec3 up(0.0f, unitHeight, 0.0f);
    auto addUnits = [&](const std::vector<Ref<Object>>& units) {
        for (const Ref<Object>& ref : units) {
            if (IsLive(ref)) {
                const glm::vec3 at = ref->transform.GetPosition();
                points.push_back(at);
                points.push_back(at + up);
            }
        }
    };
    // The march's snapshots hold every unit that sets out, released yet or not: framing them from the
    // first frame spares the camera a lurch as the armies leave their islands. Until the march takes
    // them (the camera comes on inside its first step) the tagged units are the same ones.
    if (m.playerArray.empty() && m.enemyArray.empty()) {
        addUnits(GetScene().FindAllWithTag(kPlayerTag));
        addUnits(GetScene().FindAllWithTag(kEnemyTag));
    } else {
        addUnits(m.playerArray);
        addUnits(m.enemyArray);
    }
    if (points.empty() || wholeBridge) {
        // With no one left to frame (and with reduced motion, always) the bridge itself is the fight.
        points.insert(points.end(), m.points.begin(), m.points.end());
    }
    return points;
}

bool FramingCamera::UpdateGoal(bool reducedMotion)
{
    const GameManager* m = manager.Get();
    const Camera* camera = GetObject().GetComponent<Camera>();
    if (!m || !camera || m->camState != CameraState::Battle) {
        return false;
    }
    const std::vector<glm::vec3> points = FramedPoints(*m, reducedMotion);
    if (points.empty()) {
        return false;
    }
    const glm::vec2 screen = GetScene().screenSize;
    const float aspect = screen.y > 0.0f ? screen.x / screen.y : 1.0f;
    const glm::quat rotation = ViewRotation();
    const FramingMargins margins{sideMargin, sideMargin, bottomMargin, topMargin};
    // With reduced motion the camera holds its framing for as long as everything stays on screen with
    // half the margins to spare, and moves only to keep it so, never to come closer.
    const FramingMargins holdMargins{0.5f * sideMargin, 0.5f * sideMargin, 0.5f * bottomMargin, 0.5f * topMargin};
    if (reducedMotion && hasGoal && AllInside(points, goal, rotation, camera->fieldOfView, aspect, holdMargins)) {
        return true;
    }
    glm::vec3 fitted = Fit(points, rotation, camera->fieldOfView, aspect, margins, minDistance);
    if (distanceScale != 1.0f) {
        glm::vec3 middle(0.0f);
        for (const glm::vec3& p : points) {
            middle += p;
        }
        middle /= float(points.size());
        const glm::vec3 f = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
        fitted -= f * (glm::dot(f, middle - fitted) * (distanceScale - 1.0f));
    }
    goal = fitted;
    hasGoal = true;
    return true;
}

void FramingCamera::Awake()
{
    // The battle camera comes on inside the march's first step: take the framing at once, so that the
    // blend into it heads for the fight rather than for wherever the camera was authored.
    if (Object* controller = GetScene().FindWithTag(GameManager::kTag)) {
        manager = controller->GetComponent<GameManager>();
    }
    FindOverride();
    if (UpdateGoal(PlayerSettings::IsOn(PlayerSettings::kReducedMotion))) {
        GetTransform().SetRotation(ViewRotation());
        GetTransform().SetPosition(goal);
        velocity = glm::vec3(0.0f);
    }
}

void FramingCamera::Update()
{
    // Read once a frame: the choice lives in the settings store, a query away.
    const bool reducedMotion = PlayerSettings::IsOn(PlayerSettings::kReducedMotion);
    if (!UpdateGoal(reducedMotion)) {
        return;
    }
    Transform& t = GetTransform();
    t.SetRotation(ViewRotation());
    const float settle = reducedMotion ? reducedMotionSettleSeconds : settleSeconds;
    t.SetPosition(SmoothDamp(t.GetPosition(), goal, velocity, settle, GetScene().time.deltaTime));
}

}  // namespace bf
