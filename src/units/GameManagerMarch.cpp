// The controller's march: both armies released onto the finished bridge, and the two walk switches.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "flow/GameFeedback.h"
#include "flow/GameManager.h"
#include "flow/GameSounds.h"
#include "flow/HudPlaces.h"
#include "platform/core/Scene.h"
#include "units/Enemy.h"
#include "units/Player.h"

namespace bf {
namespace {

constexpr float kReleaseIntervalSeconds = 0.01f;  // about one unit per frame
constexpr float kPopupReturnSeconds = 0.5f;
// Each army's tread: one footstep for the whole army this often, the enemies half a step behind, so
// the march is heard with two voices at most however many units walk.
constexpr float kFootstepSeconds = 0.3f;
constexpr float kEnemyFootstepPitch = 0.84f;  // about three semitones under the soldiers'
constexpr float kFootstepJitterSemitones = 1.5f;

// An exchange sort of exactly n passes, no early exit: ascending by straight-line distance to the
// reference point, and units at equal distance keep the order the tag query gave them.
void SortByDistance(std::vector<Ref<Object>>& units, glm::vec3 reference)
{
    const size_t n = units.size();
    for (size_t pass = 0; pass < n; ++pass) {
        for (size_t i = 0; i + 1 < n; ++i) {
            const float here = glm::distance(units[i]->transform.GetPosition(), reference);
            const float next = glm::distance(units[i + 1]->transform.GetPosition(), reference);
            if (here > next) {
                std::swap(units[i], units[i + 1]);
            }
        }
    }
}

// A unit killed while it waited for release (an arrow flies at whatever it meets) is no longer part of
// the march; putting it in a list would hold that list open for good. An object that only carries the
// tag (content may tag a prop) has no walk to start.
template <class Unit>
Unit* StillStanding(const Ref<Object>& entry)
{
    Object* object = entry.Get();
    return object && !object->IsDestroyed() ? object->GetComponent<Unit>() : nullptr;
}

struct Tread {
    glm::vec3 middle{0.0f};
    int32_t walkers = 0;
};

// Where the walking part of an army is, and how many walk.
template <class Unit>
Tread TreadOf(const std::vector<Ref<Object>>& army)
{
    Tread tread;
    for (const Ref<Object>& entry : army) {
        if (const Unit* unit = StillStanding<Unit>(entry); unit && unit->isMoving && !unit->isDead) {
            tread.middle += unit->GetObject().transform.GetPosition();
            ++tread.walkers;
        }
    }
    if (tread.walkers > 0) {
        tread.middle /= float(tread.walkers);
    }
    return tread;
}

void PlayTread(Scene& scene, const Tread& tread, float pitch, float delaySeconds)
{
    if (tread.walkers == 0) {
        return;
    }
    // A crowd treads louder than one soldier, though not twenty times louder.
    const float gain = std::min(1.0f, 0.45f + 0.12f * std::sqrt(float(tread.walkers)));
    GameFeedback::PlayAt(scene, GameSounds::kFootstep, tread.middle,
                         {.gain = gain, .pitch = pitch, .delaySeconds = delaySeconds,
                          .pitchJitterSemitones = kFootstepJitterSemitones});
}

}  // namespace

Routine GameManager::MoveEnemies()
{
    camState = CameraState::Battle;
    UpdateCamera();
    progressBarContainer->SetActive(false);
    // Back to its resting place as the layout has it now: popupPos, unless the window changed size.
    GetScene().tweens.Move(*popupGameStart, hud::RestingPlaceOf(popupGameStart, popupPos), kPopupReturnSeconds,
                           Ease::Linear);
    isEnemyStartedMoving = true;
    GameFeedback::Play(GetScene(), GameSounds::kMarchStart);
    StartRoutine(MarchFootsteps());
    enemyArray = GetScene().FindAllWithTag(Enemy::kTag);
    SortEnemiesBasedOnDistance();
    // Index by index over the array, not a copy: the sort is done and nothing else writes it.
    for (size_t i = 0; i < enemyArray.size(); ++i) {
        if (Enemy* enemy = StillStanding<Enemy>(enemyArray[i])) {
            enemies.push_back(&enemy->GetObject());
            enemy->MoveEnemy();
        }
        co_await Wait(kReleaseIntervalSeconds);
    }
}

Routine GameManager::MovePlayers()
{
    playerArray = GetScene().FindAllWithTag(Player::kTag);
    SortPlayersBasedOnDistance();
    for (size_t i = 0; i < playerArray.size(); ++i) {
        if (Player* soldier = StillStanding<Player>(playerArray[i])) {
            players.push_back(&soldier->GetObject());
            soldier->MovePlayer();
        }
        co_await Wait(kReleaseIntervalSeconds);
    }
}

Routine GameManager::MarchFootsteps()
{
    while (!isGameOver) {
        co_await Wait(kFootstepSeconds);
        PlayTread(GetScene(), TreadOf<Player>(players), 1.0f, 0.0f);
        PlayTread(GetScene(), TreadOf<Enemy>(enemies), kEnemyFootstepPitch, kFootstepSeconds * 0.5f);
    }
}

void GameManager::SortEnemiesBasedOnDistance()
{
    assert(!points.empty() && "the march needs a bridge of at least one point");
    SortByDistance(enemyArray, points.front());
}

void GameManager::SortPlayersBasedOnDistance()
{
    assert(!points.empty() && "the march needs a bridge of at least one point");
    SortByDistance(playerArray, points.back());
}

void GameManager::StopAllPlayers()
{
    for (const auto& entry : enemies) {
        if (Enemy* enemy = StillStanding<Enemy>(entry)) {
            enemy->StopWalk();
        }
    }
    for (const auto& entry : players) {
        if (Player* soldier = StillStanding<Player>(entry)) {
            soldier->StopWalk();
        }
    }
}

void GameManager::StartWalkAllPlayers()
{
    for (const auto& entry : enemies) {
        if (Enemy* enemy = StillStanding<Enemy>(entry)) {
            enemy->StartWalk();
        }
    }
    for (const auto& entry : players) {
        if (Player* soldier = StillStanding<Player>(entry)) {
            soldier->StartWalk();
        }
    }
}

}  // namespace bf
