#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "flow/DrawingFailure.h"
#include "platform/core/Behaviour.h"
#include "platform/ui/Text.h"

namespace bf {

class GameManager;
class Scene;

// What a player sees of a drawing beyond the bridge itself: a glowing fingertip on the ground under the
// finger with the length left beside it, the budget bar pulsing when the budget runs out, and a failed
// drawing's deck crumbling into the water with a splash. Only for the eye: it changes nothing the game
// decides, draws on no random numbers and has no colliders.
class DrawingFeedback final : public BehaviourOf<DrawingFeedback> {
public:
    static constexpr const char* kTypeName = "DrawingFeedback";

    Ref<Object> fingertip;             // shown on the ground under the finger while drawing
    Ref<Text> txtLengthLeft;           // the length left, beside the finger
    glm::vec3 lengthLeftOffset{0.0f, 72.0f, 0.0f};  // pixels from the finger, clear of it
    glm::vec4 lengthLeftEmptyColor{1.0f, 0.4f, 0.35f, 1.0f};
    float fingertipLiftUnits = 0.06f;  // above the ground, so it never sinks into it
    float tickSeconds = 0.15f;         // the fingertip's pop at each laid point
    float tickScale = 1.6f;
    Ref<Object> splashPrefab;          // template of the splash where a piece meets the water
    float crumbleSeconds = 0.45f;      // from the first piece to go to the last
    float sinkUnits = 2.0f;            // how far a piece sinks before it is gone
    float wreckSeconds = 2.0f;         // the wreck's whole life
    float pulseSeconds = 0.9f;         // the budget bar's pulse
    int32_t pulseBeats = 3;
    float pulseScale = 1.12f;
    glm::vec4 pulseColor{1.0f, 0.3f, 0.25f, 1.0f};

    void Fields(FieldVisitor& v) override
    {
        v("fingertip", fingertip);
        v("txtLengthLeft", txtLengthLeft);
        v("lengthLeftOffset", lengthLeftOffset);
        v("lengthLeftEmptyColor", lengthLeftEmptyColor);
        v("fingertipLiftUnits", fingertipLiftUnits);
        v("tickSeconds", tickSeconds);
        v("tickScale", tickScale);
        v.Template("splashPrefab", splashPrefab);
        v("crumbleSeconds", crumbleSeconds);
        v("sinkUnits", sinkUnits);
        v("wreckSeconds", wreckSeconds);
        v("pulseSeconds", pulseSeconds);
        v("pulseBeats", pulseBeats);
        v("pulseScale", pulseScale);
        v("pulseColor", pulseColor);
    }

    // The scene's one, if its content has one.
    static DrawingFeedback* Find(const Scene& scene);

    void Start() override;
    void Update() override;

    void PointLaid();
    // Before the drawing is destroyed: its pieces are still there to break up.
    void WashAway(const GameManager& manager, DrawingFailure reason);
    void PulseBudgetBar();

    // For tests: pieces of wreck still falling or sinking.
    size_t SinkingPieces() const;
    bool IsPulsing() const { return pulseLeft > 0.0f; }

private:
    struct Piece {
        Ref<Object> object;
        float delay = 0.0f;        // seconds until it goes
        glm::vec3 velocity{0.0f};
        glm::vec3 spinAxis{1.0f, 0.0f, 0.0f};
        float spinDegreesPerSecond = 0.0f;
        float startY = 0.0f;
        bool splashed = false;
    };

    void FollowFinger(GameManager& manager);
    void StepWreck(float dt);
    void StepPulse(float dt);
    Object* BreakOff(Object& wreck, const Ref<Object>& point, const std::vector<const Object*>& parts, int index);

    Ref<GameManager> manager;
    float tickLeft = 0.0f;
    glm::vec4 labelColor{1.0f};  // as authored
    bool labelColorTaken = false;
    glm::vec3 fingertipScale{1.0f};
    bool wasOutOfBudget = false;
    std::vector<Piece> pieces;
    float pulseLeft = 0.0f;
    Ref<Object> pulsedBar;       // the bar's container, scaled
    glm::vec3 barScale{1.0f};
    glm::vec4 barColor{1.0f};
};

}  // namespace bf
