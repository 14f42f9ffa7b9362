#pragma once
#include <glm/glm.hpp>

#include "platform/audio/SoundCue.h"

namespace bf {

class Object;
class Scene;

// What the player hears and feels where things happen: one call each, from the game code at that
// place. A scene without sound (an engine test's) simply stays silent.
class GameFeedback {
public:
    static void Play(Scene& scene, const char* sound, const SoundCue& cue = {});
    static void PlayAt(Scene& scene, const char* sound, glm::vec3 world, const SoundCue& cue = {});

    // A bridge point laid: a tick that climbs with the share of the budget drawn so far (0..1).
    static void BridgePointLaid(Scene& scene, glm::vec3 point, float drawnShare);
    // A drawing that did not hold falls into the water: a splash and a short buzz.
    static void DrawingWashedAway(Scene& scene, glm::vec3 where);
    // A coin reached the counter: coins that land together chime one after another, each higher.
    static void CoinLanded(Scene& scene, glm::vec3 counterScreenPosition);
    static void LevelWon(Scene& scene);
    static void LevelLost(Scene& scene);
    static void ButtonPressed(Scene& scene);

    // A unit took a hit at `where`: sparks fly there and, unless the player asked for reduced motion,
    // the unit's parts flash white for a moment.
    static void UnitStruck(Scene& scene, Object& unit, glm::vec3 where);
    // A blast or a death: unless the player asked for reduced motion the picture shakes, briefly.
    static void Shake(Scene& scene, float strength);
    static constexpr float kDeathShake = 0.12f;
    static constexpr float kBlastShake = 0.3f;
};

}  // namespace bf
