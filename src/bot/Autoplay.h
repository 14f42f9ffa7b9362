#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "bot/BattleFraming.h"
#include "bot/BridgeKeeping.h"
#include "bot/StrokePlanner.h"

namespace bf {

class Scene;
class GameManager;

// How one attempt at a level ended, as the bot saw it.
struct AttemptRecord {
    int32_t level = 0;       // the level counter as the HUD shows it (1 for the first level)
    int32_t shownLevel = 0;  // index of the level object shown (differs past the last level)
    int32_t attempt = 1;
    bool won = false;
    bool stuck = false;      // the bot gave up: no result came within its patience
    float battleSeconds = 0.0f;
    int32_t soldiersLeft = 0;
    int32_t armySize = 0;    // soldiers that set out
    int32_t coins = 0;       // the balance once this attempt's coins had landed
    int32_t armyLevel = 0;
    int32_t upgradesBought = 0;
    float drawnLength = 0.0f;
    BridgeKeeping keeping;   // the march's unit-frames on and off the bridge
    BattleFraming framing;   // the battle's frames with every unit on screen
    int32_t crossingsTried = -1;  // straight strokes across the level's obstacles; -1 when none were tried
    int32_t crossingsWashed = 0;  // of those, washed away before the finger let go
    int32_t crossingsHeld = 0;    // of those, ended in a march: a bridge over water

    // One line for the headless run's output.
    std::string Describe() const;
};

struct AutoplayOptions {
    int32_t levelsToWin = 0;       // stop once this many levels are won; 0 plays on until the limit
    int32_t attemptsPerLevel = 10; // stop once a level has been lost this often
    // Before its first stroke at a level, draw a straight stroke across each of its obstacles, each of
    // which must be washed away, and count what became of them.
    bool probeCrossings = false;
};

// Plays the game through the pointer, the way a person does: waits for the level to settle, buys an
// army upgrade whenever the coins allow, taps PLAY, drags a bridge from its island to the other at
// finger pace, watches the battle, waits for the coins to land and taps the restart button. It reads
// the screen's state from the scene (islands, towers, buttons, panels) and touches nothing but
// Input::Feed, so a recording of its input replays like any other.
class Autoplay {
public:
    static constexpr float kFingerPixelsPerSecond = 240.0f;  // about 4 pixels a frame at 60 frames/s
    static constexpr float kSettleSeconds = 0.25f;           // pause between a tap and the next move
    static constexpr float kCoinPatienceSeconds = 6.0f;      // longest wait for coins after a result
    static constexpr float kBattlePatienceSeconds = 150.0f;
    static constexpr float kReadyPatienceSeconds = 60.0f;
    static constexpr int kStrokeTriesPerAttempt = 4;

    explicit Autoplay(AutoplayOptions options = {});

    // Before each Scene::RunFrame: feeds this frame's pointer event, if any.
    void BeforeFrame(Scene& scene);
    // After each Scene::RunFrame: notices results and the reload that a restart causes.
    void AfterFrame(Scene& scene);

    bool Done() const { return done; }
    // True when the bot reached its target (all levels asked for were won).
    bool Succeeded() const { return succeeded; }
    int32_t Won() const { return won; }
    int32_t Lost() const { return lost; }
    const std::vector<AttemptRecord>& Attempts() const { return attempts; }

    // Called once per finished attempt, as it finishes.
    std::function<void(const AttemptRecord&)> onAttempt;

private:
    enum class Phase { WaitReady, Shop, Plan, Draw, WaitMarch, Battle, Result, WaitReload, Idle };

    struct Tap {
        glm::vec2 at{0.0f};
        int frame = 0;  // 0 down, then held, then up
    };

    void BeginScene(Scene& scene);
    void Advance(Scene& scene, GameManager& manager);
    bool StartTapOn(Scene& scene, const std::string& action);
    bool StepTap(Scene& scene);
    void PlanStroke(Scene& scene, GameManager& manager);
    void StepStroke(Scene& scene);
    void FinishAttempt(Scene& scene, GameManager& manager, bool stuck);
    void SetPhase(Phase next, double now);

    AutoplayOptions options;
    Phase phase = Phase::WaitReady;
    double phaseStart = 0.0;
    int loadCount = -1;
    bool done = false;
    bool succeeded = false;
    int32_t won = 0;
    int32_t lost = 0;
    std::vector<AttemptRecord> attempts;
    int32_t attemptAtLevel = 0;  // attempts lost at the current level so far

    // The current attempt.
    AttemptRecord current;
    std::optional<Tap> tap;
    int32_t armyBeforeTap = -1;  // the army level when the last buy tap began; -1 when none is pending
    bool shopClosed = false;
    bool startTapped = false;
    int strokeTries = 0;
    std::vector<StrokePlanner::Stroke> crossings;  // still to try at this level
    bool probing = false;                          // the stroke under way is one of them
    bool drawingSeen = false;                      // its drawing got under way
    std::vector<glm::vec3> stroke;
    size_t strokeSegment = 0;
    float strokeAlong = 0.0f;  // world units into the current segment
    int strokeFrame = 0;
    double battleStart = 0.0;
    double resultTime = 0.0;
};

}  // namespace bf
