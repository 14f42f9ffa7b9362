// The controller's bridge drawing: the per-frame handler, the path trimming, the length budget and
// the orientation and building of the visible bridge.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <optional>

#include "bridge/DrawingFeedback.h"
#include "bridge/Point.h"
#include "bridge/ProceduralMesh.h"
#include "flow/GameFeedback.h"
#include "flow/GameManager.h"
#include "flow/GameSounds.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/navigation/NavWalkableBox.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/DrawnView.h"
#include "platform/ui/Image.h"

namespace bf {
namespace {

constexpr const char* kEnemyIslandTag = "EnemyIsland";
constexpr const char* kPlayerIslandTag = "PlayerIsland";
constexpr const char* kDrawAreaTag = "DrawArea";
// A press on the enemy island counts only above this height.
constexpr float kEnemyPressMinHeightUnits = -0.22f;
// The draw particle shows this far below the hit point under the finger.
constexpr float kParticleDropUnits = 1.0f;
// The trimmed path begins and ends at least this far inside each island's radius.
constexpr float kTrimInsetUnits = 2.0f;
// How finely the finger's travel between two frames, and a plank between two points, are searched for
// water. The narrowest channel of a level is about a unit wide, some 20 pixels on a phone.
constexpr float kFingerSampleStepPixels = 2.0f;
constexpr float kPlankSampleStepUnits = 0.1f;
// Planks are probed straight down from this far above them.
constexpr float kPlankProbeHeightUnits = 50.0f;
// The navigation walkway laid along a bridge that holds.
constexpr float kWalkwayThicknessUnits = 0.2f;
constexpr float kIslandReachUnits = 2.0f;  // an island's centre lies this close to its mesh

bool IsIslandTag(const std::string& tag) { return tag == kEnemyIslandTag || tag == kPlayerIslandTag; }

std::optional<PhysicsHit> Cast(const Scene& scene, const Ray& ray, uint32_t mask)
{
    const PhysicsSystem* physics = PhysicsSystem::Of(scene);
    assert(physics && "the scene has no physics system");
    return physics->Raycast(ray, mask);
}

glm::vec3 Below(glm::vec3 p) { return glm::vec3(p.x, p.y - kParticleDropUnits, p.z); }

ProceduralMesh& MeshOf(const Ref<Object>& object) { return *object->GetComponent<ProceduralMesh>(); }

glm::vec3 MiddleOf(const std::vector<glm::vec3>& points)
{
    glm::vec3 sum(0.0f);
    for (const glm::vec3& p : points) {
        sum += p;
    }
    return points.empty() ? sum : sum / float(points.size());
}

// A drawing that did not hold is heard and felt going into the water where it lay.
void WashAway(Scene& scene, const std::vector<Ref<Object>>& laidPoints)
{
    std::vector<glm::vec3> where;
    for (const Ref<Object>& p : laidPoints) {
        if (const Object* o = p.Get()) {
            where.push_back(o->transform.GetPosition());
        }
    }
    if (!where.empty()) {
        GameFeedback::DrawingWashedAway(scene, MiddleOf(where));
    }
}
Point& PointOf(const Ref<Object>& object) { return *object->GetComponent<Point>(); }

// Through the view on screen, which during a camera blend is neither camera: the point under the finger
// is the point the player saw there.
Ray ScreenRay(const Scene& scene, glm::vec2 screen)
{
    assert(DrawnView::Current(scene) && "the scene has no camera");
    return DrawnView::ScreenPointToRay(scene, screen);
}

std::string Pixels(glm::vec2 p)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "the finger's way at (%.0f, %.0f) px", double(p.x), double(p.y));
    return buffer;
}

std::string Ground(glm::vec3 p)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "a plank's way at (%.2f, %.2f)", double(p.x), double(p.z));
    return buffer;
}

}  // namespace

const char* Describe(DrawingFailure failure)
{
    switch (failure) {
    case DrawingFailure::OverWater: return "it crossed water";
    case DrawingFailure::ReleasedOffIslands: return "it was let go off the islands";
    case DrawingFailure::ReleasedOnStartIsland: return "it was let go on the island it began on";
    case DrawingFailure::TooFewPoints: return "it was too short";
    case DrawingFailure::EndsOffTarget: return "it ended too far from the island's centre";
    case DrawingFailure::NothingLeftAfterTrim: return "nothing of it lay between the islands";
    case DrawingFailure::BudgetRanOut: return "the budget ran out before it got across";
    }
    return "?";
}

void GameManager::Update()
{
    RotateAllPoints();
    UpdateDrawLengthBar();
    if (isEnemyStartedMoving && !players.empty()) {
        CheckGameStatus();
    }

    Scene& scene = GetScene();
    const glm::vec2 pointer = scene.input.PointerPosition();
    // One ray for the whole frame: a press may switch cameras, the drag still casts along this one.
    const Ray ray = ScreenRay(scene, pointer);

    auto press = [&] {
        const std::optional<PhysicsHit> hit = Cast(scene, ray, palyerEnemyLandMask);
        if (!hit || !IsIslandTag(hit->object->tag)) {
            return;
        }
        const std::string& tag = hit->object->tag;
        if (tag == kEnemyIslandTag && !(hit->point.y > kEnemyPressMinHeightUnits)) {
            return;
        }
        startedLand = tag;
        isDrawStarted = true;
        drawParticle->transform.SetPosition(Below(hit->point));
        drawParticle->SetActive(true);
        camState = CameraState::Draw;
        panelTutorial->SetActive(false);
        UpdateCamera();
        isDraw = true;
        isMouseDown = true;
        mousePos = glm::vec3(pointer, 0.0f);
        drawPointer = pointer;
        drawPressPoint = hit->point;
    };

    // Once a point is down, the finger may not pass over water: the next plank would span it. Before the
    // first point it may wander; the first plank, from the press, is searched when it is laid.
    auto washedAway = [&] {
        if (!isMouseDown || pointPrefabs.empty()) {
            return false;
        }
        glm::vec2 wet{0.0f};
        if (!FingerCrossedWater(drawPointer, pointer, &wet)) {
            return false;
        }
        drawParticle->SetActive(false);
        DiscardDrawing(DrawingFailure::OverWater, Pixels(wet));
        return true;
    };

    auto release = [&] {
        drawParticle->SetActive(false);
        const bool drawing = isMouseDown;  // a release with no drawing in progress fails nothing
        auto discard = [&](DrawingFailure reason) {
            if (drawing) {
                DiscardDrawing(reason);
            } else {
                DestroyBridge();
            }
        };
        const std::optional<PhysicsHit> hit = Cast(scene, ray, palyerEnemyLandMask);
        if (!hit || !IsIslandTag(hit->object->tag)) {
            discard(DrawingFailure::ReleasedOffIslands);
            return;
        }
        if (hit->object->tag == startedLand) {
            discard(DrawingFailure::ReleasedOnStartIsland);
            return;
        }
        const std::string tag = hit->object->tag;
        isMouseDown = false;
        if (!CheckBridgeEndReachedTargetIsland(tag)) {
            discard(points.size() < 10 ? DrawingFailure::TooFewPoints : DrawingFailure::EndsOffTarget);
            return;
        }
        AdjustBridgePoints();
        if (points.empty()) {
            // The trimmed ends met: there is no path to march on, so the drawing fails like any other.
            discard(DrawingFailure::NothingLeftAfterTrim);
            return;
        }
        if (tag == kEnemyIslandTag) {
            std::reverse(points.begin(), points.end());
        }
        GameFeedback::PlayAt(scene, GameSounds::kBridgeSet, MiddleOf(points));
        // Before the march: its first destinations are sought on the walkway's mesh.
        LayWalkway(tag);
        // MoveEnemies' first step raises isEnemyStartedMoving, which ends drawing for the level.
        StartRoutine(MoveEnemies());
        StartRoutine(MovePlayers());
    };

    auto drag = [&] {
        if (!isDraw) {
            timer += scene.time.deltaTime;
            if (timer >= delayTime) {
                timer = 0.0f;
                isDraw = true;
            }
            return;  // the frame in which the delay expires lays nothing
        }
        if (!(glm::distance(mousePos, glm::vec3(pointer, 0.0f)) > distanceBetweenDrawPoints)) {
            return;
        }
        const std::optional<PhysicsHit> hit = Cast(scene, ray, layerMask);
        if (!hit || hit->object->tag != kDrawAreaTag || MaxLengthReached) {
            return;
        }
        const glm::vec3 p = hit->point;
        // The first plank starts on the island the finger pressed: the bridge must reach it.
        glm::vec3 wet{0.0f};
        if (PlankCrossesWater(points.empty() ? drawPressPoint : points.back(), p, &wet)) {
            drawParticle->SetActive(false);
            DiscardDrawing(DrawingFailure::OverWater, Ground(wet));
            return;
        }
        drawParticle->transform.SetPosition(Below(p));
        Object* placed = scene.Instantiate(*pointPrefab);
        point = placed;
        placed->transform.SetPosition(p);
        points.push_back(p);
        pointPrefabs.push_back(placed);
        placed->transform.SetParent(bridgeContainer.Get(), true);
        Object* deck = scene.Instantiate(*meshPrefab);
        deck->transform.SetParent(bridgeContainer.Get(), true);
        topBottomMeshList.push_back(deck);
        Object* walls = scene.Instantiate(*meshPrefab);
        walls->transform.SetParent(bridgeContainer.Get(), true);
        leftRighMeshList.push_back(walls);
        isDraw = false;
        timer = 0.0f;
        mousePos = glm::vec3(pointer, 0.0f);
        OnDrawPointLaid();
    };

    // A press and a release in the same frame are both handled, press first; the drag then sees the
    // flags they left. A drawing washed away this frame is already discarded: its release has nothing
    // left to judge.
    if (scene.input.GetPointerDown() && !isEnemyStartedMoving) {
        press();
    }
    const bool washed = washedAway();
    if (scene.input.GetPointerUp() && !isEnemyStartedMoving && !washed) {
        release();
    }
    if (isMouseDown) {
        drag();
        drawPointer = pointer;
    }
}

bool GameManager::IsGroundUnderPointer(glm::vec2 screen) const
{
    const Scene& scene = GetScene();
    const Ray ray = ScreenRay(scene, screen);
    if (const auto draw = Cast(scene, ray, layerMask); draw && draw->object->tag == kDrawAreaTag) {
        return true;
    }
    const auto land = Cast(scene, ray, palyerEnemyLandMask);
    return land && IsIslandTag(land->object->tag);
}

bool GameManager::IsGroundBelow(glm::vec3 world) const
{
    const Scene& scene = GetScene();
    Ray down;
    down.origin = world + glm::vec3(0.0f, kPlankProbeHeightUnits, 0.0f);
    down.direction = glm::vec3(0.0f, -1.0f, 0.0f);
    if (const auto draw = Cast(scene, down, layerMask); draw && draw->object->tag == kDrawAreaTag) {
        return true;
    }
    const auto land = Cast(scene, down, palyerEnemyLandMask);
    return land && IsIslandTag(land->object->tag);
}

bool GameManager::FingerCrossedWater(glm::vec2 from, glm::vec2 to, glm::vec2* wet) const
{
    // The end of the last frame's travel was searched then; this frame's starts just after it. A
    // finger held still is searched again where it rests: the view under it may have moved.
    const float travel = glm::distance(from, to);
    const int steps = std::max(1, int(std::ceil(travel / kFingerSampleStepPixels)));
    for (int k = 1; k <= steps; ++k) {
        const glm::vec2 s = glm::mix(from, to, float(k) / float(steps));
        if (!IsGroundUnderPointer(s)) {
            *wet = s;
            return true;
        }
    }
    return false;
}

bool GameManager::PlankCrossesWater(glm::vec3 from, glm::vec3 to, glm::vec3* wet) const
{
    // Both ends lie on firm ground (the draw area, or the island pressed): only the span between them is
    // searched.
    const float length = glm::distance(glm::vec2(from.x, from.z), glm::vec2(to.x, to.z));
    const int steps = int(std::ceil(length / kPlankSampleStepUnits));
    for (int k = 1; k < steps; ++k) {
        const glm::vec3 p = glm::mix(from, to, float(k) / float(steps));
        if (!IsGroundBelow(p)) {
            *wet = p;
            return true;
        }
    }
    return false;
}

void GameManager::LayWalkway(const std::string& targetTag)
{
    Scene& scene = GetScene();
    NavigationSystem* nav = NavigationSystem::Of(scene);
    if (!nav || pointPrefabs.empty()) {
        return;
    }
    // From the press on the island the drawing began on, through every bridge point, to the middle of
    // the island it reached, where the units walk on to.
    std::vector<glm::vec3> way{drawPressPoint};
    for (const Ref<Object>& p : pointPrefabs) {
        way.push_back(p->transform.GetPosition());
    }
    const Object* target = (targetTag == kEnemyIslandTag ? enemyIsland : playerIsland).Get();
    glm::vec3 wet{0.0f};
    if (target && !PlankCrossesWater(way.back(), target->transform.GetPosition(), &wet)) {
        way.push_back(target->transform.GetPosition());
    }
    // As wide as the deck: the agents' radius keeps them that far inside its edges.
    const float halfWidth = PointOf(pointPrefabs.front()).bridgeWidth;
    for (size_t i = 0; i + 1 < way.size(); ++i) {
        const glm::vec3 a = way[i];
        const glm::vec3 b = way[i + 1];
        const float length = glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
        if (length < 1e-3f) {
            continue;
        }
        Object* piece = scene.CreateObject("Walkway" + std::to_string(i), bridgeContainer.Get());
        piece->transform.SetPosition((a + b) * 0.5f);
        piece->transform.LookAt(b, glm::vec3(0.0f, 1.0f, 0.0f));
        NavWalkableBox* box = piece->AddComponent<NavWalkableBox>();
        // Each piece reaches a half width past both its ends, so that the pieces overlap at every turn.
        box->size = glm::vec3(2.0f * halfWidth, kWalkwayThicknessUnits, length + 2.0f * halfWidth);
        box->center = glm::vec3(0.0f, -0.5f * kWalkwayThicknessUnits, 0.0f);
    }
    // The draw area stays out of the mesh: crowd avoidance and a cut corner can no longer take a unit
    // off the bridge into the shallows.
    nav->SetExcludedLayers(layerMask);
    const glm::vec3 reach(kIslandReachUnits);
    if (nav->EnsureMesh(scene) && nav->Mesh() && playerIsland && enemyIsland &&
        !nav->Mesh()->Connects(playerIsland->transform.GetPosition(), enemyIsland->transform.GetPosition(), reach)) {
        // A walkway that does not join the islands by itself would strand both armies.
        nav->SetExcludedLayers(0);
        Log::Debug("Walkway: the bridge does not join the islands by itself; the armies may walk the shallows");
    }
}

void GameManager::DiscardDrawing(DrawingFailure reason, const std::string& where)
{
    // Running out of budget is what the player needs to hear about, whatever the release then did.
    if (reason != DrawingFailure::OverWater && MaxLengthReached) {
        reason = DrawingFailure::BudgetRanOut;
    }
    std::string line = std::string("Drawing discarded: ") + Describe(reason);
    if (!where.empty()) {
        line += " (" + where + ")";
    }
    line += ", " + std::to_string(pointPrefabs.size()) + " points";
    Log::Debug(line);
    OnDrawingWashedAway(reason);
    DestroyBridge();
}

void GameManager::OnDrawPointLaid()
{
    GameFeedback::BridgePointLaid(GetScene(), points.back(), float(GetDrawnLength()) / float(drawLength));
    if (DrawingFeedback* feedback = DrawingFeedback::Find(GetScene())) {
        feedback->PointLaid();
    }
}

void GameManager::OnDrawingWashedAway(DrawingFailure reason)
{
    // Called before DestroyBridge, while the drawing's pieces are there to break up and be heard.
    WashAway(GetScene(), pointPrefabs);
    if (DrawingFeedback* feedback = DrawingFeedback::Find(GetScene())) {
        feedback->WashAway(*this, reason);
    }
}

void GameManager::DestroyBridge()
{
    startedLand = "";
    isDraw = false;
    isMouseDown = false;
    MaxLengthReached = false;
    points = {};
    Scene& scene = GetScene();
    for (const Ref<Object>& p : pointPrefabs) {
        scene.Destroy(p.Get());
    }
    pointPrefabs = {};
    for (const Ref<Object>& m : topBottomMeshList) {
        scene.Destroy(m.Get());
    }
    topBottomMeshList = {};
    for (const Ref<Object>& m : leftRighMeshList) {
        scene.Destroy(m.Get());
    }
    leftRighMeshList = {};
    scene.Destroy(frontFaceMesh.Get());
    scene.Destroy(backFaceMesh.Get());
    frontFaceMesh = scene.Instantiate(*meshPrefab);
    backFaceMesh = scene.Instantiate(*meshPrefab);
    camState = CameraState::Gameplay;
    UpdateCamera();
}

bool GameManager::CheckBridgeEndReachedTargetIsland(const std::string& land)
{
    if (points.size() < 10) {
        return false;
    }
    Object* island = nullptr;
    if (land == kEnemyIslandTag) {
        island = enemyIsland.Get();
    } else if (land == kPlayerIslandTag) {
        island = playerIsland.Get();
    } else {
        return false;
    }
    assert(island && "the target island has not been found");
    return glm::distance(points.back(), island->transform.GetPosition()) < islandRadius;
}

void GameManager::AdjustBridgePoints()
{
    const bool fromEnemy = startedLand == kEnemyIslandTag;
    const glm::vec3 start = (fromEnemy ? enemyIsland : playerIsland)->transform.GetPosition();
    const glm::vec3 end = (fromEnemy ? playerIsland : enemyIsland)->transform.GetPosition();
    const float threshold = islandRadius - kTrimInsetUnits;
    while (!points.empty() && glm::distance(points.front(), start) < threshold) {
        points.erase(points.begin());
    }
    while (!points.empty() && glm::distance(points.back(), end) < threshold) {
        points.pop_back();
    }
}

int32_t GameManager::GetDrawnLength() const
{
    float length = 0.0f;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        length += glm::distance(points[i], points[i + 1]);
    }
    return int32_t(length);
}

void GameManager::UpdateDrawLengthBar()
{
    const int32_t pct = (GetDrawnLength() * 100) / drawLength;
    Image* bar = drawLengthBar->GetComponentInChildren<Image>();
    bar->SetFillAmount(float(pct) / -100.0f + 1.0f);
    if (bar->GetFillAmount() <= 0.0f) {
        MaxLengthReached = true;
    }
}

void GameManager::RotateAllPoints()
{
    const size_t n = pointPrefabs.size();
    if (n < 2) {
        return;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        const Ref<Object>& a = pointPrefabs[i];
        const Ref<Object>& b = pointPrefabs[i + 1];
        b->transform.LookAt(a->transform.GetPosition(), glm::vec3(0.0f, 1.0f, 0.0f));
        Point& pa = PointOf(a);
        Point& pb = PointOf(b);
        if (i == 0 && !MeshOf(backFaceMesh).isDrawn) {
            MeshOf(backFaceMesh).DrawFace(pa, *this);
        }
        if (ProceduralMesh& deck = MeshOf(topBottomMeshList[i]); !deck.isDrawn) {
            deck.DrawMesh(pa, pb, *this);
        }
        if (ProceduralMesh& walls = MeshOf(leftRighMeshList[i]); !walls.isDrawn) {
            walls.DrawMesh2(pa, pb, *this);
        }
        if (i == n - 2) {
            // Rebuilt every frame: the front face follows whichever point is last.
            MeshOf(frontFaceMesh).DrawFace(pb, *this);
        }
    }
}

}  // namespace bf
