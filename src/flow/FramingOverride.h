#pragma once
#include "platform/core/Component.h"

namespace bf {

// On a level's root object: how that level's battle view differs from the framing camera's own, for a
// level whose bridge runs across the view or whose towers need more room around the fight.
class FramingOverride final : public ComponentOf<FramingOverride> {
public:
    static constexpr const char* kTypeName = "FramingOverride";
    static constexpr float kMaxTurnDegrees = 60.0f;
    static constexpr float kMinDistanceScale = 0.5f;
    static constexpr float kMaxDistanceScale = 3.0f;

    float yawDegrees = 0.0f;     // added to the camera's yaw
    float pitchDegrees = 0.0f;   // added to the camera's pitch
    float distanceScale = 1.0f;  // above 1 pulls the camera back from the fitted framing

    void Fields(FieldVisitor& v) override
    {
        v("yawDegrees", yawDegrees);
        v("pitchDegrees", pitchDegrees);
        v("distanceScale", distanceScale);
    }
};

}  // namespace bf
