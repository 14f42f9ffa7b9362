// The settings panel behind the HUD's gear, on the real HUD: each row stores its choice, which takes
// effect at once and holds after a restart; the frame-rate read-out and the vibration follow theirs.
#include <gtest/gtest.h>

#include "flow/FlowTestSupport.h"
#include "flow/GameFeedback.h"
#include "flow/GameSounds.h"
#include "flow/PauseMenu.h"
#include "flow/PlayerSettings.h"
#include "flow/SettingRow.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Haptics.h"
#include "platform/render/DrawnView.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIRect.h"

namespace bf {
namespace {

using namespace flowtest;

const std::string kScene = std::string(BF_CONTENT_DIR) + "/scene.json";

// Taps the shown control bound to `action` (the row of `key`, for a settings row) and steps on into
// the frame after, where a pause or a resume it asked for has begun.
void Tap(SceneTestContext& ctx, const std::string& action, const std::string& key = "")
{
    for (const auto& o : ctx.GetScene().Objects()) {
        const auto* button = o->GetComponent<Button>();
        const auto* row = o->GetComponent<SettingRow>();
        // All settings rows share one toggle action, so the key is what tells them apart. Hidden
        // controls are passed over, since a player could not tap them.
        if (!button || button->onClick != action || !o->ActiveInHierarchy() || (!key.empty() && (!row || row->key != key))) {
            continue;
        }
        const glm::vec4 r = o->GetComponent<UIRect>()->ScreenRect();
        const glm::vec2 centre(r.x + r.z / 2, r.y + r.w / 2);
        ctx.PointerDown(centre);
        ctx.Step();
        ctx.PointerUp(centre);
        ctx.Step(2);
        // The loop must not go on after the steps above: they may have added or removed objects in
        // the list it runs over.
        return;
    }
    // Marks the test as failed but leaves only this helper; the test itself carries on.
    FAIL() << "no shown control for " << action << " " << key;
}

// Finds hidden rows too, which the vibration test needs. It throws when there is no such row,
// because FAIL cannot be used in a function that returns a value.
SettingRow& RowOf(SceneTestContext& ctx, const std::string& key)
{
    for (const auto& o : ctx.GetScene().Objects()) {
        if (auto* row = o->GetComponent<SettingRow>(); row && row->key == key) {
            return *row;
        }
    }
    throw std::runtime_error("no row for " + key);
}

// With the motor the browser build provides, calls recorded.
class Motor {
public:
    Motor()
    {
        // The span only views the caller's numbers, so each pattern is copied. The callback keeps
        // this object's address, so a Motor must stay where it was built.
        Haptics::SetOutput([this](std::span<const int32_t> p) { patterns.emplace_back(p.begin(), p.end()); });
    }
    // Without this the output would go on calling into a destroyed object, and later tests would
    // seem to have a motor.
    ~Motor() { Haptics::SetOutput({}); }
    std::vector<std::vector<int32_t>> patterns;
};

TEST(SettingsPanel, EachRowStoresItsChoiceAtOnceAndItHoldsAfterARestart)
{
    // Outlives both contexts below. The inner block ends the first one before the second opens the
    // same directory, which stands for a restart.
    TempDataDir data;
    {
        SceneTestContext ctx(kScene, With().Data(data.Path()));
        ctx.Simulate(2.5f);
        AudioSystem& audio = *AudioSystem::Of(ctx.GetScene());
        ASSERT_TRUE(audio.EffectsOn());
        ASSERT_TRUE(audio.MusicOn());
        Tap(ctx, "PauseMenu.OpenSettings");
        ASSERT_TRUE(ctx.GetScene().IsPaused()) << "the gear pauses the game behind its panel";
        Tap(ctx, SettingRow::kToggleAction, PlayerSettings::kSoundEffects);
        EXPECT_EQ(ctx.Stored(PlayerSettings::kSoundEffects), 0) << "stored the moment it is tapped";
        EXPECT_FALSE(audio.EffectsOn()) << "and in effect";
        // Two taps have to end in a stored 1, not in an empty entry: the choice is kept even when
        // it equals the default.
        Tap(ctx, SettingRow::kToggleAction, PlayerSettings::kMusic);
        Tap(ctx, SettingRow::kToggleAction, PlayerSettings::kMusic);
        EXPECT_EQ(ctx.Stored(PlayerSettings::kMusic), 1) << "twice is back on";
        EXPECT_TRUE(audio.MusicOn());
        const SettingRow& effects = RowOf(ctx, PlayerSettings::kSoundEffects);
        EXPECT_EQ(effects.switchTrack->color, effects.offColor);
        EXPECT_LT(effects.switchKnob->GetComponent<UIRect>()->offset.x, 0.0f) << "the knob sits to the left";
        Tap(ctx, "PauseMenu.CloseSettings");
        EXPECT_FALSE(ctx.GetScene().IsPaused());
    }
    SceneTestContext again(kScene, With().Data(data.Path()));
    again.Step();
    EXPECT_FALSE(AudioSystem::Of(again.GetScene())->EffectsOn()) << "off after the restart";
    EXPECT_TRUE(AudioSystem::Of(again.GetScene())->MusicOn());
    // The sound state above is checked after one frame, before the panel has been opened, so it
    // comes from the store and not from a row.
    again.Simulate(2.5f);
    Tap(again, "PauseMenu.OpenSettings");
    const SettingRow& effects = RowOf(again, PlayerSettings::kSoundEffects);
    EXPECT_EQ(effects.switchTrack->color, effects.offColor) << "the panel shows what is stored";
    const SettingRow& music = RowOf(again, PlayerSettings::kMusic);
    EXPECT_EQ(music.switchTrack->color, music.onColor);
}

TEST(SettingsPanel, TheFrameRateShowsOnlyWhileItsSettingIsOn)
{
    SceneTestContext ctx(kScene, With().Dt(1.0f / 32.0f));  // exact in binary: 1 / dt is 32, not 31.99
    ctx.Step();
    GameManager& m = ctx.Manager();
    EXPECT_FALSE(m.txtFPS->GetObject().ActiveInHierarchy()) << "the authored \"FPS : 60\" does not show";
    ctx.Simulate(2.5f);
    Tap(ctx, "PauseMenu.OpenSettings");
    Tap(ctx, SettingRow::kToggleAction, PlayerSettings::kShowFPS);
    EXPECT_TRUE(m.txtFPS->GetObject().ActiveInHierarchy());
    // One step lasts 1/32 s, so the read-out must give exactly 32.
    EXPECT_EQ(m.txtFPS->text, "FPS : 32") << "the read-out's first step runs at once";
    Tap(ctx, "PauseMenu.CloseSettings");
    // The key changes the same setting as the row does. No Step follows, so both the display and
    // the store have to change while the event is handled.
    ctx.Session().Send(AppEvent::FrameRateKey);  // F3
    EXPECT_FALSE(m.txtFPS->GetObject().ActiveInHierarchy());
    EXPECT_EQ(ctx.Stored(PlayerSettings::kShowFPS), 0);
    ctx.Session().Send(AppEvent::FrameRateKey);
    EXPECT_TRUE(m.txtFPS->GetObject().ActiveInHierarchy());
    EXPECT_EQ(ctx.Stored(PlayerSettings::kShowFPS), 1);
}

// Whether any part of `unit` is flashing at scene time `now`.
bool Flashing(const Object& unit, double now)
{
    if (const auto* r = unit.GetComponent<Renderer>(); r && r->FlashAmount(now) > 0.0f) {
        return true;
    }
    // The renderers may sit on child objects, so the whole tree below the unit is searched. Empty
    // references among the children are skipped.
    for (const Ref<Object>& child : unit.transform.Children()) {
        if (child && Flashing(*child, now)) {
            return true;
        }
    }
    return false;
}

// Reduced motion, tapped on or left off: no shake and no flash with it, shorter camera blends; the
// impact sparks stay, as they do not move the picture. The choice holds after a restart.
TEST(SettingsPanel, ReducedMotionStillsTheShakeAndTheFlashAndShortensTheBlends)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        TempDataDir data;
        {
            SceneTestContext ctx(kScene, With().Data(data.Path()));
            ctx.Simulate(2.5f);
            if (reduced) {
                Tap(ctx, "PauseMenu.OpenSettings");
                Tap(ctx, SettingRow::kToggleAction, PlayerSettings::kReducedMotion);
                Tap(ctx, "PauseMenu.CloseSettings");
            }
            // The run with full motion never touches the row, so nothing is stored and the default
            // applies.
            EXPECT_EQ(ctx.Stored(PlayerSettings::kReducedMotion), reduced ? std::optional<int32_t>(1) : std::nullopt);
            Scene& scene = ctx.GetScene();
            const DrawnView& view = *DrawnView::Of(scene);
            EXPECT_FLOAT_EQ(view.BlendTimeScale(), reduced ? PlayerSettings::kReducedMotionBlendScale : 1.0f);
            const std::vector<Ref<Object>> soldiers = scene.FindAllWithTag("Player");
            ASSERT_FALSE(soldiers.empty());
            Object& soldier = *soldiers.front();
            // No Step comes between these calls and the checks, so neither the flash nor the shake
            // has had time to fade.
            GameFeedback::UnitStruck(scene, soldier, soldier.transform.GetPosition());
            GameFeedback::Shake(scene, GameFeedback::kBlastShake);
            EXPECT_EQ(Flashing(soldier, scene.time.time), !reduced);
            EXPECT_EQ(view.IsShaking(), !reduced);
            bool sparks = false;
            for (const auto& o : scene.Objects()) {
                // Looked up by name and component together, so another object of that name without
                // particles does not count.
                sparks = sparks || (o->name == "ImpactFX" && o->GetComponent<ParticleEffect>());
            }
            EXPECT_TRUE(sparks) << "sparks either way";
        }
        SceneTestContext again(kScene, With().Data(data.Path()));
        again.Step();
        EXPECT_FLOAT_EQ(DrawnView::Of(again.GetScene())->BlendTimeScale(),
                        reduced ? PlayerSettings::kReducedMotionBlendScale : 1.0f)
            << "after a restart";
    }
}

TEST(SettingsPanel, VibrationRowShowsOnlyWithAMotorAndBuzzesForWashAwayWinAndLoss)
{
    {
        // Built before the Motor exists and destroyed before it is set up, so this scene runs with
        // no output for vibration.
        SceneTestContext ctx(kScene);
        ctx.Simulate(2.5f);
        Tap(ctx, "PauseMenu.OpenSettings");
        EXPECT_FALSE(RowOf(ctx, PlayerSettings::kVibration).GetObject().ActiveSelf()) << "no motor on the desktop";
        Tap(ctx, "PauseMenu.CloseSettings");
        ctx.Manager().LevelFailed();  // and nothing to buzz
    }
    // Declared before the scene so that the scene finds a motor when it starts, and so that it is
    // destroyed after the scene.
    Motor motor;
    SceneTestContext ctx(kScene);
    ctx.Simulate(2.5f);
    Tap(ctx, "PauseMenu.OpenSettings");
    EXPECT_TRUE(RowOf(ctx, PlayerSettings::kVibration).GetObject().ActiveSelf());
    Tap(ctx, "PauseMenu.CloseSettings");

    // A drawing that ends over the water, short of the other island, is washed away.
    GameManager& m = ctx.Manager();
    AudioSystem& audio = *AudioSystem::Of(ctx.GetScene());
    // Has to be on before the stroke, as the sounds are counted from the log.
    audio.SetLogging(true);
    const glm::vec3 from = m.playerIsland->transform.GetPosition();
    const glm::vec3 to = m.enemyIsland->transform.GetPosition();
    std::vector<glm::vec3> stroke;
    // Thirteen points from 0.15 to 0.15 + 12 * 0.03 = 0.51 of the way between the island centres,
    // so the stroke stops about halfway.
    for (int i = 0; i <= 12; ++i) {
        stroke.push_back(from + (to - from) * (0.15f + 0.03f * float(i)));
    }
    ctx.DrawStroke(stroke, 14);
    ASSERT_TRUE(m.pointPrefabs.empty()) << "the drawing was discarded";
    size_t washes = 0;
    for (const PlayedSound& p : audio.Played()) {
        washes += p.name == GameSounds::kBridgeWashAway ? 1 : 0;
    }
    EXPECT_EQ(washes, 1u);
    ASSERT_EQ(motor.patterns.size(), 1u);
    EXPECT_EQ(motor.patterns[0], (std::vector<int32_t>{40})) << "a short buzz";

    m.CheckGameStatus();  // no enemy has marched: a win
    ASSERT_EQ(motor.patterns.size(), 2u);
    EXPECT_EQ(motor.patterns[1], (std::vector<int32_t>{60, 90, 60})) << "a double one";

    PlayerSettings::SetOn(PlayerSettings::kVibration, false);
    // The win above has ended the level. Clearing the flag puts it back in play, so that the loss
    // is handled in full and only the setting can keep the motor still.
    m.isGameOver = false;
    m.LevelFailed();
    EXPECT_EQ(motor.patterns.size(), 2u) << "turned off, it keeps still";
    PlayerSettings::SetOn(PlayerSettings::kVibration, true);
    // Cleared again for the same reason. With the setting back on, the same call must now add the
    // third pattern.
    m.isGameOver = false;
    m.LevelFailed();
    ASSERT_EQ(motor.patterns.size(), 3u);
    EXPECT_EQ(motor.patterns[2], (std::vector<int32_t>{450})) << "a long one";
}

TEST(SettingsPanel, ARowOfAnUnknownSettingIsRefusedWithItsPath)
{
    nlohmann::json doc = fixture::ReadRealScene();
    // These have to be references into doc. With a copy the wrong key would never reach the
    // document that Faults reads.
    nlohmann::json& canvas = fixture::Named(doc["objects"], "Canvas");
    nlohmann::json& card = fixture::Named(fixture::Named(canvas["objects"], "PanelSettings")["objects"], "Card");
    nlohmann::json& row = fixture::ComponentOf(fixture::Named(card["objects"], "RowMusic"), "SettingRow");
    row["key"] = "Musik";
    const auto faults = fixture::Faults(doc);
    // Exactly one, so the misspelt key is reported once and causes no further faults.
    ASSERT_EQ(faults.size(), 1u);
    // The expected text stops after the second known name, so settings listed after those two can
    // change without breaking the test.
    EXPECT_NE(faults[0].find("/key: no player setting \"Musik\" (known: \"SoundEffects\", \"Music\""), std::string::npos)
        << faults[0];
}

}  // namespace
}  // namespace bf
