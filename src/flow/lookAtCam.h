#pragma once
#include "platform/core/Behaviour.h"
#include "platform/render/Camera.h"

namespace bf {

// Keeps a world-space canvas facing the camera that was the main camera when it started.
class lookAtCam final : public BehaviourOf<lookAtCam> {
public:
    static constexpr const char* kTypeName = "lookAtCam";

    Ref<Camera> cam;  // set from the main camera before the first frame

    void Fields(FieldVisitor& v) override { v("cam", cam); }

    void Start() override;
    void Update() override;
};

}  // namespace bf
