/*
 * Shows the drawing's side effects each frame: the fingertip and remaining length at the pointer,
 * the budget bar's pulse, and the pieces of a failed bridge as they fall. Update reads the
 * GameManager found in Start and then advances the effects by the frame's time. PointLaid,
 * PulseBudgetBar and WashAway only set up state, namely a countdown or a list of pieces, which
 * later updates play out. WashAway copies the bridge's meshes into a wreck of its own, so it has
 * to be called while the bridge's objects still exist.
 */
#include "bridge/DrawingFeedback.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "bridge/Point.h"
#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/DrawnView.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"

namespace bf {
namespace {

constexpr float kGravity = 9.0f;             // world units per second squared
constexpr float kUnderwaterGravity = 2.5f;   // what is left of it once a piece is in the water
constexpr float kUnderwaterDrag = 3.0f;      // fraction of speed lost per second in the water
constexpr float kSplashBelowUnits = 0.15f;   // a piece this far under its deck has met the water
constexpr float kSplashSeconds = 2.0f;       // an effect's life
// Against kGravity this lifts a piece by about 0.8 * 0.8 / (2 * 9) = 0.036 units before it starts
// to fall.
constexpr float kHopUnitsPerSecond = 0.8f;   // a piece first jerks up as it breaks loose
constexpr float kDriftUnitsPerSecond = 0.6f;
constexpr float kMinSpinDegreesPerSecond = 110.0f;
constexpr float kMaxSpinDegreesPerSecond = 240.0f;

// The same scatter for the same piece every time, and none of the game's random numbers used up.
float Scatter(uint32_t index, uint32_t salt)
{
    // The index fills the upper 32 bits and the salt the lower, so no two pairs start from the
    // same value. Different salts give one piece independent numbers for its two drifts and its
    // spin.
    uint64_t z = (uint64_t(index) << 32 | salt) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits are kept, which a float holds exactly, so the result can be 0 but stays just
    // below 1.
    return float(z >> 40) / float(1u << 24);  // 0 to 1
}

bool IsIslandTag(const std::string& tag) { return tag == "PlayerIsland" || tag == "EnemyIsland"; }

// Null, a disabled renderer and a mesh without triangles all count as nothing to show, so callers
// may pass unset references and BreakOff makes no empty copies.
bool HasMesh(const Object* o)
{
    if (!o) {
        return false;
    }
    const MeshFilter* filter = o->GetComponent<MeshFilter>();
    const Renderer* renderer = o->GetComponent<Renderer>();
    return filter && renderer && renderer->enabled && filter->SharedMesh() && !filter->SharedMesh()->triangles.empty();
}

}  // namespace

// Takes the first live, active match in the scene's order; null is a normal answer that callers
// have to handle.
DrawingFeedback* DrawingFeedback::Find(const Scene& scene)
{
    for (const auto& o : scene.Objects()) {
        if (o->IsTemplate() || o->IsDestroyed() || !o->ActiveInHierarchy()) {
            continue;
        }
        if (DrawingFeedback* f = o->GetComponent<DrawingFeedback>()) {
            return f;
        }
    }
    return nullptr;
}

void DrawingFeedback::Start()
{
    if (Object* o = GetScene().FindWithTag(GameManager::kTag)) {
        manager = o->GetComponent<GameManager>();
    }
    if (Object* tip = fingertip.Get()) {
        // Taken before any pop is applied, because FollowFinger computes each frame's scale from
        // this value rather than from the current one.
        fingertipScale = tip->transform.localScale;
        tip->SetActive(false);
    }
    if (Text* label = txtLengthLeft.Get()) {
        label->GetObject().SetActive(false);
    }
}

void DrawingFeedback::Update()
{
    // Without a manager nothing below runs, so a wreck or a pulse under way stands still too.
    GameManager* m = manager.Get();
    if (!m) {
        return;
    }
    const float dt = GetScene().time.deltaTime;
    FollowFinger(*m);
    // The budget running out mid-stroke shows at once, while the finger is still down.
    const bool outOfBudget = m->isMouseDown && m->MaxLengthReached;
    // Acts only on the change from false to true. Otherwise a finger held down after the limit
    // would restart the pulse every frame and it would never get past its beginning.
    if (outOfBudget && !wasOutOfBudget) {
        PulseBudgetBar();
    }
    wasOutOfBudget = outOfBudget;
    StepWreck(dt);
    StepPulse(dt);
}

void DrawingFeedback::FollowFinger(GameManager& m)
{
    Object* tip = fingertip.Get();
    Text* label = txtLengthLeft.Get();
    const bool drawing = m.isMouseDown && !m.isEnemyStartedMoving;
    if (!drawing) {
        if (tip) {
            tip->SetActive(false);
        }
        if (label) {
            label->GetObject().SetActive(false);
        }
        // Ends a pop left over from this stroke, so the next one starts with the fingertip at its
        // plain size.
        tickLeft = 0.0f;
        return;
    }
    Scene& scene = GetScene();
    const glm::vec2 pointer = scene.input.PointerPosition();
    if (tip) {
        // On the ground the finger covers, as the screen shows it: the draw area or an island's top,
        // whichever is seen first (the draw area reaches on under the islands' rims).
        const Ray ray = DrawnView::ScreenPointToRay(scene, pointer);
        const PhysicsSystem* physics = PhysicsSystem::Of(scene);
        std::optional<PhysicsHit> ground =
            physics ? physics->Raycast(ray, m.layerMask | m.palyerEnemyLandMask) : std::nullopt;
        // A hit on an object with any other tag hides the fingertip instead of looking further
        // along the ray, since that object covers the ground there.
        if (ground && (!ground->object || (ground->object->tag != "DrawArea" && !IsIslandTag(ground->object->tag)))) {
            ground.reset();
        }
        tip->SetActive(ground.has_value());
        if (ground) {
            tip->transform.SetPosition(ground->point + glm::vec3(0.0f, fingertipLiftUnits, 0.0f));
            // Falls from 1 to 0 after a point is laid. With the defaults, 0.075 of 0.15 seconds
            // left gives 0.5 and a scale of 1 + 0.6 * 0.5 = 1.3. tickLeft runs on below zero
            // between points, hence the max.
            const float pop = tickSeconds > 0.0f ? std::max(tickLeft, 0.0f) / tickSeconds : 0.0f;
            tip->transform.localScale = fingertipScale * (1.0f + (tickScale - 1.0f) * pop);
        }
        tickLeft -= scene.time.deltaTime;
    }
    if (label) {
        const int32_t left = std::max(0, m.drawLength - m.GetDrawnLength());
        label->GetObject().SetActive(true);
        label->text = std::to_string(left) + " m";
        // The authored colour is read once, before the first overwrite; read later, it could be
        // the empty colour.
        if (!labelColorTaken) {
            labelColor = label->color;
            labelColorTaken = true;
        }
        label->color = left == 0 ? lengthLeftEmptyColor : labelColor;
        const glm::vec2 size = scene.screenSize;
        glm::vec2 at = pointer + glm::vec2(lengthLeftOffset);
        at = glm::clamp(at, glm::vec2(40.0f), size - glm::vec2(40.0f));  // readable at the screen's edge too
        Transform& t = label->GetObject().transform;
        // Only x and y follow the pointer; z keeps the label's own depth.
        t.SetPosition(glm::vec3(at, t.GetPosition().z));
    }
}

// Refills the countdown, so points laid in quick succession restart the pop rather than add to it.
void DrawingFeedback::PointLaid() { tickLeft = tickSeconds; }

void DrawingFeedback::PulseBudgetBar()
{
    GameManager* m = manager.Get();
    if (!m) {
        return;
    }
    Object* container = m->progressBarContainer ? m->progressBarContainer.Get() : m->drawLengthBar.Get();
    Image* fill = m->drawLengthBar ? m->drawLengthBar->GetComponentInChildren<Image>() : nullptr;
    if (!container || !fill) {
        return;
    }
    // While a pulse is running the bar is already scaled and tinted, so its current look must not
    // be stored as the resting one. A second call then only refills the time.
    if (pulseLeft <= 0.0f) {
        // Taken afresh at each pulse, so that a pulse restarted half way does not keep its colours.
        pulsedBar = container;
        barScale = container->transform.localScale;
        barColor = fill->color;
    }
    pulseLeft = pulseSeconds;
}

void DrawingFeedback::StepPulse(float dt)
{
    if (pulseLeft <= 0.0f) {
        return;
    }
    GameManager* m = manager.Get();
    Object* container = pulsedBar.Get();
    Image* fill = m && m->drawLengthBar ? m->drawLengthBar->GetComponentInChildren<Image>() : nullptr;
    if (!container || !fill) {
        pulseLeft = 0.0f;
        return;
    }
    pulseLeft = std::max(0.0f, pulseLeft - dt);
    const float phase = pulseSeconds > 0.0f ? 1.0f - pulseLeft / pulseSeconds : 1.0f;
    // The absolute sine gives one swell per beat: with 3 beats, peaks at phases 1/6, 1/2 and 5/6.
    // The last step forces 0, which puts back the stored scale and colour exactly.
    const float beat = pulseLeft > 0.0f ? std::abs(std::sin(3.14159265f * float(pulseBeats) * phase)) : 0.0f;
    container->transform.localScale = barScale * (1.0f + (pulseScale - 1.0f) * beat);
    fill->color = glm::mix(barColor, pulseColor, beat);
}

Object* DrawingFeedback::BreakOff(Object& wreck, const Ref<Object>& point, const std::vector<const Object*>& parts,
                                  int index)
{
    Scene& scene = GetScene();
    Object* piece = scene.CreateObject("Piece" + std::to_string(index), &wreck);
    // The piece sits at its bridge point before any copies are added, so that turning it later
    // swings them all about that point.
    piece->transform.SetPosition(point->transform.GetPosition());
    for (const Object* part : parts) {
        if (!HasMesh(part)) {
            continue;
        }
        // A copy for the eye only: the same mesh data, held on after the drawing's objects are gone.
        Object* copy = scene.CreateObject(part->name, piece);
        copy->transform.SetPosition(part->transform.GetPosition());
        copy->transform.SetRotation(part->transform.GetRotation());
        // The world scale becomes a local one, which holds only while the wreck and the piece
        // themselves stay at scale 1.
        copy->transform.localScale = part->transform.GetLossyScale();
        const Renderer* source = part->GetComponent<Renderer>();
        copy->AddComponent<MeshFilter>()->SetSharedMesh(part->GetComponent<MeshFilter>()->SharedMesh());
        Renderer* renderer = copy->AddComponent<Renderer>();
        renderer->material = source->material;
        renderer->castsShadow = source->castsShadow;
    }
    return piece;
}

void DrawingFeedback::WashAway(const GameManager& m, DrawingFailure reason)
{
    if (reason == DrawingFailure::BudgetRanOut) {
        PulseBudgetBar();
    }
    const size_t n = m.pointPrefabs.size();
    if (n == 0) {
        return;
    }
    Scene& scene = GetScene();
    Object* wreck = scene.CreateObject("BridgeWreck");
    // The wreck outlives the last piece's delay by wreckSeconds: 0.45 + 2.0 = 2.45 seconds with
    // the defaults. Pieces are its children and go with it.
    scene.Destroy(wreck, crumbleSeconds + wreckSeconds);
    for (size_t j = 0; j < n; ++j) {
        const Ref<Object>& point = m.pointPrefabs[j];
        if (!point) {
            continue;
        }
        std::vector<const Object*> parts;
        if (const Point* p = point->GetComponent<Point>()) {
            parts.push_back(p->leftPoint.Get());
            parts.push_back(p->rightPoint.Get());
        }
        // The strips stored at j - 1 go with point j, so both lists need at least n - 1 entries.
        // With three points, piece 0 takes the back face, piece 1 strips 0, and piece 2 strips 1
        // and the front face. A single point gets both faces.
        if (j >= 1) {
            parts.push_back(m.topBottomMeshList[j - 1].Get());
            parts.push_back(m.leftRighMeshList[j - 1].Get());
        }
        if (j == 0) {
            parts.push_back(m.backFaceMesh.Get());
        }
        if (j + 1 == n) {
            parts.push_back(m.frontFaceMesh.Get());
        }
        Piece piece;
        piece.object = BreakOff(*wreck, point, parts, int(j));
        piece.startY = point->transform.GetPosition().y;
        // It breaks up from the end the finger was at, back towards the island it left.
        piece.delay = n > 1 ? crumbleSeconds * float(n - 1 - j) / float(n - 1) : 0.0f;
        const uint32_t i = uint32_t(j);
        piece.velocity = glm::vec3((Scatter(i, 1) - 0.5f) * 2.0f * kDriftUnitsPerSecond, kHopUnitsPerSecond,
                                   (Scatter(i, 2) - 0.5f) * 2.0f * kDriftUnitsPerSecond);
        // The direction to the next point, or from the previous one at the end of the way. It is
        // flattened so that pieces roll sideways about a level axis, and points that coincide fall
        // back to z because a zero vector cannot be normalised.
        glm::vec3 along = j + 1 < n && m.pointPrefabs[j + 1] ? m.pointPrefabs[j + 1]->transform.GetPosition() - point->transform.GetPosition()
                          : j >= 1 && m.pointPrefabs[j - 1] ? point->transform.GetPosition() - m.pointPrefabs[j - 1]->transform.GetPosition()
                                                             : glm::vec3(0.0f, 0.0f, 1.0f);
        along.y = 0.0f;
        piece.spinAxis = glm::length(along) > 1e-4f ? glm::normalize(along) : glm::vec3(0.0f, 0.0f, 1.0f);
        const float speed = glm::mix(kMinSpinDegreesPerSecond, kMaxSpinDegreesPerSecond, Scatter(i, 3));
        // Neighbours turn opposite ways, so the deck does not roll over as one sheet.
        piece.spinDegreesPerSecond = (j % 2 == 0 ? speed : -speed);
        pieces.push_back(piece);
    }
}

void DrawingFeedback::StepWreck(float dt)
{
    Scene& scene = GetScene();
    for (Piece& piece : pieces) {
        Object* o = piece.object.Get();
        if (!o || !o->ActiveSelf()) {
            continue;
        }
        if (piece.delay > 0.0f) {
            piece.delay -= dt;
            continue;
        }
        piece.velocity.y -= (piece.splashed ? kUnderwaterGravity : kGravity) * dt;
        if (piece.splashed) {
            // The max stops a frame longer than a third of a second from turning the drag into a
            // push the other way.
            piece.velocity *= std::max(0.0f, 1.0f - kUnderwaterDrag * dt);
        }
        const glm::vec3 at = o->transform.GetPosition() + piece.velocity * dt;
        o->transform.SetPosition(at);
        const glm::quat turn = glm::angleAxis(glm::radians(piece.spinDegreesPerSecond * dt), piece.spinAxis);
        // Multiplying from the left turns the piece about a fixed world axis, whatever its present
        // rotation; normalising keeps rounding errors from building up over the frames.
        o->transform.SetRotation(glm::normalize(turn * o->transform.GetRotation()));
        if (!piece.splashed && at.y < piece.startY - kSplashBelowUnits) {
            // Set once per piece, this both switches it to the underwater motion and keeps it from
            // making a second splash. The splash appears at the height the piece started from, not
            // where it is now.
            piece.splashed = true;
            if (const Object* prefab = splashPrefab.Get()) {
                Object* splash = scene.Instantiate(*prefab);
                splash->transform.SetPosition(glm::vec3(at.x, piece.startY, at.z));
                scene.Destroy(splash, kSplashSeconds);
            }
        }
        if (at.y < piece.startY - sinkUnits) {
            o->SetActive(false);
        }
    }
    // Drops pieces that sank far enough above and those whose object is gone, as when the whole
    // wreck is destroyed first. Erasing after the loop keeps its iteration valid.
    std::erase_if(pieces, [](const Piece& p) { return !p.object || !p.object->ActiveSelf(); });
}

size_t DrawingFeedback::SinkingPieces() const { return pieces.size(); }

}  // namespace bf
