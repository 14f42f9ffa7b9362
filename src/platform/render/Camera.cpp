/*
 * Combines the lens fields with the object's transform into a new CameraParams on each call, so
 * projections use the camera's present pose and the scene's current screen size.
 */
#include "platform/render/Camera.h"

#include "platform/core/Scene.h"

namespace bf {

Camera* Camera::Main(const Scene& scene)
{
    return scene.ActiveComponents<Camera>().FirstEnabled();
}

CameraParams Camera::Params() const
{
    CameraParams p;
    p.position = GetTransform().GetPosition();
    p.rotation = GetTransform().GetRotation();
    p.fieldOfViewDegrees = fieldOfView;
    p.minAspect = minAspect;
    p.nearClip = nearClip;
    p.farClip = farClip;
    return p;
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const
{
    // The bf:: prefix selects the free function; unqualified, the name would find this member
    // instead.
    return bf::WorldToScreenPoint(Params(), GetScene().screenSize, world);
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const
{
    return bf::ScreenPointToRay(Params(), GetScene().screenSize, screen);
}

}  // namespace bf
