#pragma once
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "flow/GameManager.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace bf {

// Parts of the screen kept clear of what a framing shows, as shares of its width and height.
struct FramingMargins {
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
};

// Moves its camera object through the battle so that the armies stay on screen: every living unit
// that sets out, from its feet to the top of its health label, and with reduced motion the whole
// bridge as well, so that the view holds still while the fight crosses it. The camera keeps one authored
// angle and only slides and pulls back, critically damped, so the picture never overshoots or
// shakes; it never comes closer than `minDistance`. A level may turn or pull back its battle view
// with a FramingOverride on its root object.
class FramingCamera final : public BehaviourOf<FramingCamera> {
public:
    static constexpr const char* kTypeName = "FramingCamera";
    static constexpr float kMaxDistance = 500.0f;
    static constexpr float kMaxSettleSeconds = 10.0f;
    static constexpr float kMaxMargin = 0.4f;  // per side, so that something of the screen is left
    static constexpr float kMaxUnitHeight = 10.0f;

    float pitchDegrees = 55.0f;    // down from the horizon
    float yawDegrees = 0.0f;       // about the vertical, 0 looks along +z (from the player's island)
    float sideMargin = 0.06f;      // share of the width kept clear on the left and on the right
    float topMargin = 0.16f;       // share of the height kept clear at the top: the HUD
    float bottomMargin = 0.05f;
    float minDistance = 14.0f;     // world units from the framed points' middle, along the view
    float settleSeconds = 0.45f;   // time the camera takes to close most of the way to a new framing
    float reducedMotionSettleSeconds = 1.2f;
    float unitHeight = 2.0f;       // world units above a unit's feet kept on screen (its label)

    void Fields(FieldVisitor& v) override
    {
        v("pitchDegrees", pitchDegrees);
        v("yawDegrees", yawDegrees);
        v("sideMargin", sideMargin);
        v("topMargin", topMargin);
        v("bottomMargin", bottomMargin);
        v("minDistance", minDistance);
        v("settleSeconds", settleSeconds);
        v("reducedMotionSettleSeconds", reducedMotionSettleSeconds);
        v("unitHeight", unitHeight);
    }

    void Awake() override;
    void Update() override;

    // The camera position, seen along `rotation` through a vertical field of view at `aspect`
    // (width / height), from which every point lies inside the screen less the margins, as close as
    // that allows but no closer than `minDistance` from the points' middle along the view.
    static glm::vec3 Fit(const std::vector<glm::vec3>& points, glm::quat rotation, float fieldOfViewDegrees,
                         float aspect, FramingMargins margins, float minDistance);

    // The angle of view once a level's override is applied.
    glm::quat ViewRotation() const;
    // Where the camera is heading this frame; none before the battle gives it anything to frame.
    bool HasGoal() const { return hasGoal; }
    glm::vec3 Goal() const { return goal; }

private:
    std::vector<glm::vec3> FramedPoints(const GameManager& manager, bool wholeBridge) const;
    bool UpdateGoal(bool reducedMotion);
    void FindOverride();

    Ref<GameManager> manager;
    float yawOffsetDegrees = 0.0f;
    float pitchOffsetDegrees = 0.0f;
    float distanceScale = 1.0f;
    bool hasGoal = false;
    glm::vec3 goal{0.0f};
    glm::vec3 velocity{0.0f};
};

}  // namespace bf
