#pragma once
#include "platform/core/Behaviour.h"

namespace bf {

// A bridge point: a point of the drawn path with an edge marker on each side, from which the deck and
// wall meshes are built. The markers sit on the point's local x axis, so they follow its rotation.
class Point final : public BehaviourOf<Point> {
public:
    static constexpr const char* kTypeName = "Point";

    Ref<Object> leftPoint;     // child of this point
    Ref<Object> rightPoint;    // child of this point
    float bridgeWidth = 1.0f;  // half the bridge's width, world units

    void Fields(FieldVisitor& v) override
    {
        v("leftPoint", leftPoint);
        v("rightPoint", rightPoint);
        v("bridgeWidth", bridgeWidth);
    }

    // Runs in the frame after the point was laid, before the controller first builds from it.
    void Start() override;
};

}  // namespace bf
