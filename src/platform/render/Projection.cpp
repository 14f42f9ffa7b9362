/*
 * Converts between world points and screen pixels: WorldToScreenPoint goes through the view and
 * projection matrices, and ScreenPointToRay undoes the same scaling by hand, both with the angle
 * from VerticalFieldOfView.
 */
#include "platform/render/Projection.h"

#include <glm/gtc/matrix_transform.hpp>

namespace bf {

glm::mat4 ViewMatrix(const CameraParams& camera)
{
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), camera.position) * glm::mat4_cast(camera.rotation);
    return glm::inverse(world);
}

float VerticalFieldOfView(const CameraParams& camera, float aspect)
{
    if (camera.minAspect <= 0.0f || aspect <= 0.0f || aspect >= camera.minAspect) {
        return camera.fieldOfViewDegrees;
    }
    // Keeps tanHalf times aspect, and so the visible width, constant. With 60 degrees, minAspect 1
    // and aspect 0.5, tan 30 = 0.577 doubles to 1.155, giving about 98 degrees.
    const float tanHalf = glm::tan(glm::radians(camera.fieldOfViewDegrees) * 0.5f) * camera.minAspect / aspect;
    return glm::degrees(2.0f * glm::atan(tanHalf));
}

glm::mat4 ProjectionMatrix(const CameraParams& camera, float aspect)
{
    return glm::perspectiveLH_NO(glm::radians(VerticalFieldOfView(camera, aspect)), aspect, camera.nearClip,
                                 camera.farClip);
}

glm::vec3 WorldToScreenPoint(const CameraParams& camera, glm::vec2 screenSize, glm::vec3 world)
{
    const glm::vec4 view = ViewMatrix(camera) * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix(camera, screenSize.x / screenSize.y) * view;
    // Here w equals the view depth, so 0 means level with the camera. Behind it z is negative and
    // x and y come out mirrored, so callers need to look at z first.
    if (clip.w == 0.0f) {
        return {0.0f, 0.0f, view.z};
    }
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (ndc.y * 0.5f + 0.5f) * screenSize.y, view.z};
}

Ray ScreenPointToRay(const CameraParams& camera, glm::vec2 screenSize, glm::vec2 screen)
{
    // On an 800 by 600 screen, pixel (600, 300) becomes (0.5, 0), halfway from the centre to the
    // right edge.
    const glm::vec2 ndc = screen / screenSize * 2.0f - 1.0f;
    const float aspect = screenSize.x / screenSize.y;
    const float tanHalf = glm::tan(glm::radians(VerticalFieldOfView(camera, aspect)) * 0.5f);
    const glm::vec3 viewDir = glm::normalize(glm::vec3(ndc.x * tanHalf * aspect, ndc.y * tanHalf, 1.0f));
    Ray ray;
    ray.origin = camera.position;
    ray.direction = glm::normalize(camera.rotation * viewDir);
    return ray;
}

}  // namespace bf
