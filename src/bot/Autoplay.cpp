/*
 * Plays the game unattended through pointer events, as a finger would: it buys upgrades, starts
 * the level, draws a stroke between the islands, watches the battle, records the attempt and
 * restarts. BeforeFrame feeds the input and AfterFrame reads what the game made of it, so both
 * must be called around every frame. They share one phase and its start time, which the patience
 * limits are measured from. A changed load count resets the state of the scene, while wins, losses
 * and the list of attempts carry over. When the run ends, done is set and both calls return at
 * once.
 */
#include "bot/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "flow/DataManager.h"
#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/render/DrawnView.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIRect.h"

namespace bf {
namespace {

// Counted in calls of StepTap: down on the first, two calls of rest, up on the fourth.
constexpr int kTapHoldFrames = 3;
constexpr const char* kResumeAction = "PauseMenu.Resume";
constexpr int kPressHoldFrames = 4;    // a finger rests a moment on the island before it drags
constexpr int kReleaseHoldFrames = 3;
constexpr float kMinResultSeconds = 1.5f;
constexpr float kReloadPatienceSeconds = 5.0f;
// Stands in for the frame time when the scene reports none, so that the finger still moves.
constexpr float kDefaultFrameSeconds = 1.0f / 60.0f;

// Looked up anew in each frame, so no pointer to a manager outlives a scene reload. Null means
// that there is none at the moment.
GameManager* FindManager(Scene& scene)
{
    Object* o = scene.FindWithTag(GameManager::kTag);
    return o ? o->GetComponent<GameManager>() : nullptr;
}

int32_t NextUpgradePrice()
{
    // Prices are indexed by the level being bought: at army level 0 the price is entry 1. The
    // clamp keeps the index on the table at the top level.
    const int32_t index = std::min(DataManager::armyLevel + 1, DataManager::kMaxArmyLevel);
    return DataManager::armyLevelUpgradePrice[size_t(index)];
}

bool CanAffordUpgrade()
{
    // The level bounds come first, so a negative level stops here before it is used to look up a
    // price.
    return DataManager::armyLevel >= 0 && DataManager::armyLevel < DataManager::kMaxArmyLevel &&
           DataManager::coinInHand >= NextUpgradePrice();
}

// Where the player sees it: through the view on screen, blends included.
glm::vec2 ScreenOf(const Scene& scene, glm::vec3 world) { return glm::vec2(DrawnView::WorldToScreenPoint(scene, world)); }

}  // namespace

std::string AttemptRecord::Describe() const
{
    char buffer[256];
    // stuck wins over won, because a stuck attempt has no valid result.
    const char* result = stuck ? "stuck" : won ? "won" : "lost";
    std::string where = "level " + std::to_string(level);
    // level counts from 1 and shownLevel from 0. Level 7 with shownLevel 2 becomes "level 7 (shows
    // 3)"; with shownLevel 6 nothing is added.
    if (shownLevel + 1 != level) {
        where += " (shows " + std::to_string(shownLevel + 1) + ")";
    }
    std::snprintf(buffer, sizeof buffer,
                  "%s, attempt %d: %s, %.1f s, %d of %d soldiers left, %d coins, %lld of %lld unit-frames off the bridge",
                  where.c_str(), attempt, result, double(battleSeconds), soldiersLeft, armySize, coins,
                  static_cast<long long>(keeping.OffBridgeFrames()), static_cast<long long>(keeping.MarchingFrames()));
    std::string line = buffer;
    std::snprintf(buffer, sizeof buffer, ", %lld of %lld battle frames framed",
                  static_cast<long long>(framing.FramedFrames()), static_cast<long long>(framing.BattleFrames()));
    line += buffer;
    std::snprintf(buffer, sizeof buffer, ", our towers %d shots %d landed, enemy towers %d shots %d landed",
                  towerShots.playerFired, towerShots.playerLanded, towerShots.enemyFired, towerShots.enemyLanded);
    line += buffer;
    // A negative count means that no crossings were looked for, and the text is left out. Zero
    // means that the search ran and found none, which is reported.
    if (crossingsTried >= 0) {
        std::snprintf(buffer, sizeof buffer, ", %d stroke%s across water: %d washed away, %d held", crossingsTried,
                      crossingsTried == 1 ? "" : "s", crossingsWashed, crossingsHeld);
        line += buffer;
    }
    return line;
}

Autoplay::Autoplay(AutoplayOptions options) : options(options) {}

// Restarts the phase clock as well, even when the phase stays the same.
void Autoplay::SetPhase(Phase next, double now)
{
    phase = next;
    phaseStart = now;
}

// Clears what belongs to one scene. attemptAtLevel, won, lost and attempts are left alone because
// they span reloads. Storing the load count keeps this from running again in the next frame.
void Autoplay::BeginScene(Scene& scene)
{
    loadCount = scene.LoadCount();
    current = AttemptRecord{};
    tap.reset();
    strokeTries = 0;
    crossings.clear();
    probing = false;
    stroke.clear();
    armyBeforeTap = -1;
    shopClosed = false;
    startTapped = false;
    SetPhase(Phase::WaitReady, scene.time.time);
}

void Autoplay::BeforeFrame(Scene& scene)
{
    if (done) {
        return;
    }
    GameManager* manager = FindManager(scene);
    if (!manager) {
        return;
    }
    // Comes before the pause check and the phases, so that a tap or stroke begun in the old scene
    // is not carried on in the new one. It is also the normal way out of WaitReload.
    if (scene.LoadCount() != loadCount) {
        BeginScene(scene);
    }
    // A tap already under way goes on to Advance instead, which brings it to its release.
    if (scene.IsPauseAsked() && !tap) {
        // The pause panel came up (the window lost focus): back to the game, as a person would. The
        // frozen game's clock keeps every patience of the bot where it was.
        if (StartTapOn(scene, kResumeAction)) {
            StepTap(scene);
        }
        return;
    }
    Advance(scene, *manager);
}

// Only notes where to tap. The caller also calls StepTap to press in the same frame; later frames
// go through Advance. The position stays fixed even if the control moves meanwhile.
bool Autoplay::StartTapOn(Scene& scene, const std::string& action)
{
    if (const std::optional<glm::vec2> at = ControlAt(scene, action)) {
        tap = Tap{*at, 0};
        return true;
    }
    return false;
}

std::optional<glm::vec2> Autoplay::ControlAt(const Scene& scene, const std::string& action)
{
    // The control a person would see and touch: active, interactable and bound to the action.
    for (const Button* button : scene.ActiveComponents<Button>()) {
        const Object& o = button->GetObject();
        // The first button of its object, as a touch on the object would find it.
        if (o.GetComponent<Button>() != button || o.IsTemplate() || !button->IsActiveAndEnabled() ||
            !button->interactable || button->onClick != action) {
            continue;
        }
        const auto* rect = o.GetComponent<UIRect>();
        if (!rect) {
            continue;
        }
        // The rectangle is x, y, width, height: (100, 40, 200, 60) has its centre at (200, 70).
        const glm::vec4 r = rect->ScreenRect();
        const glm::vec2 center(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
        if (center.x < 0.0f || center.y < 0.0f || center.x > scene.screenSize.x || center.y > scene.screenSize.y) {
            continue;  // off screen, as the popup is before it slides in
        }
        return center;
    }
    return std::nullopt;
}

// Moves the tap on by one frame and returns true in the frame of the release. tap must be set.
bool Autoplay::StepTap(Scene& scene)
{
    Tap& t = *tap;
    if (t.frame == 0) {
        scene.input.Feed({PointerAction::Down, t.at});
    } else if (t.frame == kTapHoldFrames) {
        scene.input.Feed({PointerAction::Up, t.at});
        // The reference t is no longer valid after this, hence the return straight away.
        tap.reset();
        return true;
    }
    ++t.frame;
    return false;
}

// Carries out the phases that need input. A running tap comes first and holds the phase where it
// is until the finger is up.
void Autoplay::Advance(Scene& scene, GameManager& manager)
{
    const double now = scene.time.time;
    if (tap) {
        if (StepTap(scene)) {
            phaseStart = now;  // the settle pause counts from the end of the tap
        }
        return;
    }
    switch (phase) {
    case Phase::WaitReady: {
        // PlanStroke uses both islands without testing them, so the bot must not pass this phase
        // without them.
        const bool ready = manager.playerIsland && manager.enemyIsland && manager.camState == CameraState::Gameplay;
        if (ready) {
            current.level = DataManager::level + 1;
            current.shownLevel = DataManager::activeLevel;
            // The bot's own count: a level shown by --level keeps the game's attempt at 1.
            current.attempt = attemptAtLevel + 1;
            SetPhase(Phase::Shop, now);
        } else if (now - phaseStart > kReadyPatienceSeconds) {
            FinishAttempt(scene, manager, true);
        }
        break;
    }
    case Phase::Shop: {
        if (now - phaseStart < kSettleSeconds) {
            break;
        }
        // Buy while the coins last, then PLAY. A tap that bought nothing ends the shopping.
        if (armyBeforeTap >= 0) {
            // Judges the last tap once the settle pause is over. Level 2 before and 3 after counts
            // one upgrade and shopping goes on; 2 and still 2 closes the shop, so a dead button
            // cannot trap the bot here.
            shopClosed = DataManager::armyLevel == armyBeforeTap;
            current.upgradesBought += shopClosed ? 0 : 1;
            armyBeforeTap = -1;
        }
        // StartTapOn stands last because it has a side effect: it must set a tap only when the
        // other conditions hold.
        if (!shopClosed && CanAffordUpgrade() && StartTapOn(scene, "GameManager.UpgradeArmy")) {
            armyBeforeTap = DataManager::armyLevel;
            StepTap(scene);
            break;
        }
        // startTapped allows one tap on the start button. The next visit, after the settle pause,
        // falls through to Plan, as it does when there is no popup.
        if (!startTapped && manager.popupGameStart && manager.popupGameStart->ActiveInHierarchy() &&
            StartTapOn(scene, "GameManager.StartGame")) {
            startTapped = true;
            StepTap(scene);
            break;
        }
        SetPhase(Phase::Plan, now);
        break;
    }
    case Phase::Plan:
        if (now - phaseStart >= kSettleSeconds) {
            PlanStroke(scene, manager);
        }
        break;
    case Phase::Draw:
        if (probing) {
            // isMouseDown is still false until the game has taken in the press. Only a change from
            // true to false counts as washed away, so the first true has to be remembered.
            drawingSeen = drawingSeen || manager.isMouseDown;
            if (drawingSeen && !manager.isMouseDown) {
                // Washed away under the finger: lift it and try the next one.
                ++current.crossingsWashed;
                scene.input.Feed({PointerAction::Up, ScreenOf(scene, stroke[std::min(strokeSegment, stroke.size() - 1)])});
                probing = false;
                SetPhase(Phase::Plan, now);
                break;
            }
        }
        StepStroke(scene);
        break;
    case Phase::Result: {
        const bool panel = (manager.panelLevelSuccess && manager.panelLevelSuccess->ActiveInHierarchy()) ||
                           (manager.panelLevelFail && manager.panelLevelFail->ActiveInHierarchy());
        const double waited = now - resultTime;
        // Watch the coins fly into the counter before moving on: they count only when they land.
        const bool coinsLanded = DataManager::coinsInLevel <= 0 || waited > kCoinPatienceSeconds;
        // A panel's button may wait (NEXT, while the earned coins count up): so does the bot.
        const bool canGoOn = ControlAt(scene, "GameManager.RestartGame").has_value();
        // All four must hold: a panel is up, the coins are in, the restart control can be touched
        // and the result has been shown for 1.5 s.
        if (panel && coinsLanded && canGoOn && waited >= kMinResultSeconds) {
            // Recorded before the tap, while this scene and its counters still exist. It may also
            // set done, and then no restart is made.
            FinishAttempt(scene, manager, false);
            if (!done) {
                StartTapOn(scene, "GameManager.RestartGame");
                SetPhase(Phase::WaitReload, now);
                if (tap) {
                    StepTap(scene);
                }
            }
        } else if (waited > kCoinPatienceSeconds + 5.0) {
            FinishAttempt(scene, manager, true);  // no panel came up
        }
        break;
    }
    case Phase::WaitReload:
        // Counted from the release of the tap, since Advance resets phaseStart there. A reload
        // within 5 s starts over in BeginScene.
        if (now - phaseStart > kReloadPatienceSeconds) {
            done = true;  // the restart control did nothing: give up rather than wait for ever
        }
        break;
    // AfterFrame moves the first two on, and Idle has nothing left to do.
    case Phase::WaitMarch:
    case Phase::Battle:
    case Phase::Idle:
        break;
    }
}

void Autoplay::PlanStroke(Scene& scene, GameManager& manager)
{
    current.armyLevel = DataManager::armyLevel;
    // Runs at most once per scene, and only on the first attempt at a level. The count is stored
    // even when it is 0, so a later stroke does not survey for crossings again.
    if (options.probeCrossings && current.crossingsTried < 0 && attemptAtLevel == 0) {
        if (std::optional<StrokePlanner> planner = StrokePlanner::Survey(scene, manager)) {
            crossings = planner->CrossingStrokes();
        }
        current.crossingsTried = int32_t(crossings.size());
    }
    std::optional<StrokePlanner::Stroke> planned;
    // While crossings remain, each planning takes one off the front of the list. Ordinary planning
    // starts when the list is empty.
    probing = !crossings.empty();
    drawingSeen = false;
    if (probing) {
        planned = crossings.front();
        crossings.erase(crossings.begin());
    } else if (std::optional<StrokePlanner> planner = StrokePlanner::Survey(scene, manager)) {
        // Adding strokeTries changes the preference after a failed stroke within the same attempt.
        // If that preference yields nothing, the default one is tried.
        planned = planner->Plan(StrokePlanner::PreferenceForAttempt(current.attempt + strokeTries));
        if (!planned) {
            planned = planner->Plan({});
        }
    }
    if (!planned) {
        // Nothing fits: try the straight line, as a person would, and let the game judge it.
        const glm::vec3 a = manager.playerIsland->transform.GetPosition();
        const glm::vec3 b = manager.enemyIsland->transform.GetPosition();
        const glm::vec3 d = glm::normalize(b - a);
        // The path starts and ends kPressInsetUnits in from the island positions, while the
        // recorded length is the full distance between them.
        planned = StrokePlanner::Stroke{{a + d * StrokePlanner::kPressInsetUnits, b - d * StrokePlanner::kPressInsetUnits},
                                        glm::distance(a, b)};
    }
    stroke = planned->path;
    current.drawnLength = planned->drawnLength;
    strokeSegment = 0;
    strokeAlong = 0.0f;
    strokeFrame = 0;
    SetPhase(Phase::Draw, scene.time.time);
}

// Feeds one frame of the stroke: press on frame 0, rest on frames 1 to 3, move from frame 4, then
// hold and release. Points are kept in world space and projected when fed, so the path holds its
// place if the camera moves.
void Autoplay::StepStroke(Scene& scene)
{
    const int frame = strokeFrame++;
    if (frame == 0) {
        scene.input.Feed({PointerAction::Down, ScreenOf(scene, stroke.front())});
        return;
    }
    if (frame < kPressHoldFrames) {
        return;
    }
    if (strokeSegment + 1 < stroke.size()) {
        // Move the finger at a steady speed on the glass, whatever the camera's scale there.
        const float dt = scene.time.deltaTime > 0.0f ? scene.time.deltaTime : kDefaultFrameSeconds;
        // The distance the finger may cover in this frame. The loop spends it across as many
        // segments as it reaches, so short segments do not slow the finger down.
        float pixels = kFingerPixelsPerSecond * dt;
        glm::vec3 at = stroke[strokeSegment];
        while (pixels > 0.0f && strokeSegment + 1 < stroke.size()) {
            const glm::vec3 a = stroke[strokeSegment];
            const glm::vec3 b = stroke[strokeSegment + 1];
            const float length = glm::distance(a, b);
            // Coinciding points would make the division below fail, so such a segment is skipped
            // at no cost.
            if (length < 1e-4f) {
                ++strokeSegment;
                strokeAlong = 0.0f;
                continue;
            }
            const glm::vec3 dir = (b - a) / length;
            at = a + dir * strokeAlong;
            // Measures the local scale by projecting a point a quarter unit ahead. If that spans
            // 20 pixels, the scale is 80 per unit and 8 pixels of travel are 0.1 units. The
            // minimum of 1 keeps the divisor above zero when the path runs along the line of
            // sight.
            const float probe = 0.25f;
            const float pixelsPerUnit =
                std::max(1.0f, glm::distance(ScreenOf(scene, at + dir * probe), ScreenOf(scene, at)) / probe);
            const float want = pixels / pixelsPerUnit;
            if (strokeAlong + want < length) {
                strokeAlong += want;
                at = a + dir * strokeAlong;
                pixels = 0.0f;
            } else {
                // Only the rest of the segment is paid for. At 80 pixels per unit, 0.05 units left
                // cost 4 of 8 pixels, and the other 4 carry on into the next segment.
                pixels -= (length - strokeAlong) * pixelsPerUnit;
                ++strokeSegment;
                strokeAlong = 0.0f;
                at = b;
            }
        }
        scene.input.Feed({PointerAction::Move, ScreenOf(scene, at)});
        strokeFrame = kPressHoldFrames;  // keep counting the hold from the end of the path
        return;
    }
    // At the release point: hold still a moment, then let go where the path ends.
    static_assert(kReleaseHoldFrames > 0);
    // Moving frames keep setting the counter back to 4, so after the last one the finger rests on
    // frames 4, 5 and 6 and lifts on 7.
    if (frame < kPressHoldFrames + kReleaseHoldFrames) {
        return;
    }
    scene.input.Feed({PointerAction::Up, ScreenOf(scene, stroke.back())});
    SetPhase(Phase::WaitMarch, scene.time.time);
}

// Reads the outcome of the frame: a finished game first, then the start of the march, then the
// running battle.
void Autoplay::AfterFrame(Scene& scene)
{
    if (done) {
        return;
    }
    GameManager* manager = FindManager(scene);
    if (!manager || scene.LoadCount() != loadCount) {
        return;  // a new scene: BeforeFrame starts over with it
    }
    const double now = scene.time.time;
    const bool beforeResult = phase != Phase::Result && phase != Phase::WaitReload && phase != Phase::Idle &&
                              phase != Phase::WaitReady;
    if (beforeResult && manager->isGameOver) {
        // A game that ends with the level marked for restarting is a loss.
        current.won = !DataManager::isLevelRestarting;
        // battleStart is set on entering Battle, so in an earlier phase it would hold an old
        // value.
        current.battleSeconds = phase == Phase::Battle ? float(now - battleStart) : 0.0f;
        current.soldiersLeft = int32_t(manager->players.size());
        resultTime = now;
        tap.reset();
        SetPhase(Phase::Result, now);
        return;
    }
    // Each branch below leaves this phase, so the march has to have begun by the first check after
    // the release.
    if (phase == Phase::WaitMarch) {
        if (probing) {
            // A crossing stroke that got to its release without being washed away.
            probing = false;
            // A crossing that does not start the march returns to planning without using up one of
            // strokeTries. One that does is followed into its battle like any other stroke.
            if (manager->isEnemyStartedMoving) {
                ++current.crossingsHeld;
            } else {
                SetPhase(Phase::Plan, now);
                return;
            }
        }
        if (manager->isEnemyStartedMoving) {
            battleStart = now;
            current.armySize = int32_t(manager->playerArray.size());
            SetPhase(Phase::Battle, now);
        } else if (++strokeTries >= kStrokeTriesPerAttempt) {
            // The allowed strokes are used up, so the attempt ends as stuck.
            FinishAttempt(scene, *manager, true);
        } else {
            SetPhase(Phase::Plan, now);  // the drawing was washed away: plan another
        }
    } else if (phase == Phase::Battle) {
        // Both observers see each frame of the battle, which gives Describe its frame counts.
        current.keeping.Observe(scene, *manager);
        current.framing.Observe(scene, *manager);
        if (now - battleStart > kBattlePatienceSeconds) {
            FinishAttempt(scene, *manager, true);
        }
    }
}

// Completes the record, stores it and decides whether the run goes on. Starting the next attempt
// is left to the caller.
void Autoplay::FinishAttempt(Scene& scene, GameManager& manager, bool stuck)
{
    current.stuck = stuck;
    // This also withdraws a win noted earlier if the result screen never became usable.
    if (stuck) {
        current.won = false;
        current.soldiersLeft = int32_t(manager.players.size());
    }
    current.coins = DataManager::coinInHand;
    current.armyLevel = DataManager::armyLevel;
    current.towerShots = manager.towerShots;
    attempts.push_back(current);
    // attemptAtLevel is the number of failures in a row at this level. The next scene shows it
    // plus one as its attempt, and a win sets it back to 0.
    if (current.won) {
        ++won;
        attemptAtLevel = 0;
    } else {
        ++lost;
        ++attemptAtLevel;
    }
    // The callback is optional. It runs after the totals are updated but before done is decided.
    if (onAttempt) {
        onAttempt(current);
    }
    // A stuck attempt ends the run at once. Otherwise it ends on reaching levelsToWin, where 0
    // means no target, or on a loss at the last allowed attempt: with attemptsPerLevel 3, the
    // third loss. Only the target sets succeeded.
    if (stuck) {
        done = true;
    } else if (current.won && options.levelsToWin > 0 && won >= options.levelsToWin) {
        done = true;
        succeeded = true;
    } else if (!current.won && current.attempt >= options.attemptsPerLevel) {
        done = true;
    }
    SetPhase(done ? Phase::Idle : phase, scene.time.time);
}

}  // namespace bf
