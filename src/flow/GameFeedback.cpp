#include "flow/GameFeedback.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "flow/GameSounds.h"
#include "flow/PlayerSettings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Scene.h"
#include "platform/render/DrawnView.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"

namespace bf {
namespace {

// The tick climbs a fifth over the whole budget: from a first point to the last it is heard rising,
// never so high that it whistles.
constexpr float kTickRiseSemitones = 7.0f;
// Twelve coins climb an octave; a long burst holds at the top rather than squeak off.
constexpr SoundRun kCoinRun{
    .stepSemitones = 1.0f, .maxSteps = 12, .spacingSeconds = 0.05f, .gapSeconds = 0.5f, .maxWaitSeconds = 0.45f};

// On, off, on, ... in milliseconds.
constexpr int32_t kWashAwayBuzz[] = {40};
constexpr int32_t kWinBuzz[] = {60, 90, 60};
constexpr int32_t kLossBuzz[] = {450};

constexpr float kShakeSeconds = 0.3f;
constexpr float kImpactLifeSeconds = 1.0f;
constexpr const char* kImpactPreset = "impact";

void FlashParts(Object& part, double until)
{
    if (auto* renderer = part.GetComponent<Renderer>()) {
        renderer->flashUntil = until;
    }
    for (const Ref<Object>& child : part.transform.Children()) {
        if (Object* o = child.Get()) {
            FlashParts(*o, until);
        }
    }
}

}  // namespace

void GameFeedback::Play(Scene& scene, const char* sound, const SoundCue& cue)
{
    if (AudioSystem* audio = AudioSystem::Of(scene)) {
        audio->Play(sound, cue);
    }
}

void GameFeedback::PlayAt(Scene& scene, const char* sound, glm::vec3 world, const SoundCue& cue)
{
    if (AudioSystem* audio = AudioSystem::Of(scene)) {
        audio->PlayAt(sound, world, cue);
    }
}

void GameFeedback::BridgePointLaid(Scene& scene, glm::vec3 point, float drawnShare)
{
    const float share = std::clamp(std::isfinite(drawnShare) ? drawnShare : 0.0f, 0.0f, 1.0f);
    PlayAt(scene, GameSounds::kBridgeTick, point, {.pitch = std::exp2(kTickRiseSemitones * share / 12.0f)});
}

void GameFeedback::DrawingWashedAway(Scene& scene, glm::vec3 where)
{
    PlayAt(scene, GameSounds::kBridgeWashAway, where);
    PlayerSettings::Vibrate(kWashAwayBuzz);
}

void GameFeedback::CoinLanded(Scene& scene, glm::vec3 counterScreenPosition)
{
    if (AudioSystem* audio = AudioSystem::Of(scene)) {
        audio->PlayInRun(GameSounds::kCoinLand, kCoinRun, glm::vec2(counterScreenPosition));
    }
}

void GameFeedback::LevelWon(Scene& scene)
{
    Play(scene, GameSounds::kWinSting);
    PlayerSettings::Vibrate(kWinBuzz);
}

void GameFeedback::LevelLost(Scene& scene)
{
    Play(scene, GameSounds::kLossSting);
    PlayerSettings::Vibrate(kLossBuzz);
}

void GameFeedback::ButtonPressed(Scene& scene) { Play(scene, GameSounds::kButton); }

void GameFeedback::UnitStruck(Scene& scene, Object& unit, glm::vec3 where)
{
    // Cosmetic only: an object with no behaviour, no collider and no tag, which nothing in the game
    // looks for, and whose particles the app draws from a generator of its own.
    Object* sparks = scene.CreateObject("ImpactFX");
    sparks->transform.SetPosition(where);
    sparks->AddComponent<ParticleEffect>()->preset = kImpactPreset;
    scene.Destroy(sparks, kImpactLifeSeconds);
    if (!PlayerSettings::IsOn(PlayerSettings::kReducedMotion)) {
        FlashParts(unit, scene.time.time + Renderer::kFlashSeconds);
    }
}

void GameFeedback::Shake(Scene& scene, float strength)
{
    if (PlayerSettings::IsOn(PlayerSettings::kReducedMotion)) {
        return;
    }
    if (DrawnView* view = DrawnView::Of(scene)) {
        view->AddShake(strength, kShakeSeconds);
    }
}

}  // namespace bf
