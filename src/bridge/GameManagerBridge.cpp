// The controller's bridge drawing: the per-frame handler, the path trimming, the length budget and
// the orientation and building of the visible bridge.
#include <algorithm>
#include <cassert>
#include <optional>

#include "bridge/Point.h"
#include "bridge/ProceduralMesh.h"
#include "flow/GameFeedback.h"
#include "flow/GameManager.h"
#include "flow/GameSounds.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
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

}  // namespace

void GameManager::Update()
{
    RotateAllPoints();
    UpdateDrawLengthBar();
    if (isEnemyStartedMoving && !players.empty()) {
        CheckGameStatus();
    }

    Scene& scene = GetScene();
    const Camera* camera = Camera::Main(scene);
    assert(camera && "the scene has no active camera");
    const glm::vec2 pointer = scene.input.PointerPosition();
    // One ray for the whole frame: a press may switch cameras, the drag still casts along this one.
    const Ray ray = camera->ScreenPointToRay(pointer);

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
    };

    auto release = [&] {
        drawParticle->SetActive(false);
        const std::optional<PhysicsHit> hit = Cast(scene, ray, palyerEnemyLandMask);
        if (!hit || !IsIslandTag(hit->object->tag) || hit->object->tag == startedLand) {
            DestroyBridge();
            return;
        }
        const std::string tag = hit->object->tag;
        isMouseDown = false;
        if (!CheckBridgeEndReachedTargetIsland(tag)) {
            DestroyBridge();
            return;
        }
        AdjustBridgePoints();
        if (points.empty()) {
            // The trimmed ends met: there is no path to march on, so the drawing fails like any other.
            DestroyBridge();
            return;
        }
        if (tag == kEnemyIslandTag) {
            std::reverse(points.begin(), points.end());
        }
        GameFeedback::PlayAt(scene, GameSounds::kBridgeSet, MiddleOf(points));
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
        GameFeedback::BridgePointLaid(scene, p, float(GetDrawnLength()) / float(drawLength));
    };

    // A press and a release in the same frame are both handled, press first; the drag then sees the
    // flags they left.
    if (scene.input.GetPointerDown() && !isEnemyStartedMoving) {
        press();
    }
    if (scene.input.GetPointerUp() && !isEnemyStartedMoving) {
        release();
    }
    if (isMouseDown) {
        drag();
    }
}

void GameManager::DestroyBridge()
{
    WashAway(GetScene(), pointPrefabs);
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
