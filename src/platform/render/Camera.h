#pragma once
#include "platform/core/Component.h"
#include "platform/render/Projection.h"

namespace bf {

class Scene;

// A camera object's lens. The main camera is the camera of the first active camera object; what the
// screen shows follows it through the DrawnView, which blends from one main camera to the next.
class Camera final : public ComponentOf<Camera> {
public:
    static constexpr const char* kTypeName = "Camera";

    float fieldOfView = 60.0f;  // vertical, degrees
    float minAspect = 0.0f;     // narrower screens keep this aspect's width in view (0: none)
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float blendInSeconds = 0.0f;   // the drawn view's blend when this camera becomes the main one; 0 cuts
    float blendOutSeconds = 0.0f;  // at least this long when it stops being the main one

    void Fields(FieldVisitor& v) override
    {
        v("fieldOfView", fieldOfView);
        v("minAspect", minAspect);
        v("nearClip", nearClip);
        v("farClip", farClip);
        v("blendInSeconds", blendInSeconds);
        v("blendOutSeconds", blendOutSeconds);
    }

    static Camera* Main(const Scene& scene);

    CameraParams Params() const;
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    Ray ScreenPointToRay(glm::vec2 screen) const;
};

}  // namespace bf
