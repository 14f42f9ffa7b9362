#pragma once
#include "platform/core/Component.h"
#include "platform/render/Projection.h"

namespace bf {

class Scene;

// A camera object's lens. The main camera is the camera of the first active camera object.
class Camera final : public ComponentOf<Camera> {
public:
    static constexpr const char* kTypeName = "Camera";

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;

    void Fields(FieldVisitor& v) override
    {
        v("fieldOfView", fieldOfView);
        v("nearClip", nearClip);
        v("farClip", farClip);
    }

    static Camera* Main(const Scene& scene);

    CameraParams Params() const;
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    Ray ScreenPointToRay(glm::vec2 screen) const;
};

}  // namespace bf
