#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Ray.h"

namespace bf {

// Everything that turns a camera into pixels. The renderer and the engine's screen queries both use
// these functions, so a point projected to the screen and a ray cast back through it agree with what
// is drawn, to the pixel.
struct CameraParams {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // w, x, y, z
    float fieldOfViewDegrees = 60.0f;               // vertical
    // The narrowest screen (width over height) that shows the whole width the view was framed for; a
    // narrower one (a tall phone) widens the vertical field of view to keep that width. 0: none.
    float minAspect = 0.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
};

// The vertical field of view drawn on a screen of this aspect, in degrees.
float VerticalFieldOfView(const CameraParams& camera, float aspect);
// World (left-handed, y up, +z forward) to view space (x right, y up, +z into the screen).
glm::mat4 ViewMatrix(const CameraParams& camera);
// View space to clip space with OpenGL's depth range (-1..1); no handedness flip is needed because
// view space already looks down +z. With this matrix a triangle that runs clockwise on screen is front.
glm::mat4 ProjectionMatrix(const CameraParams& camera, float aspect);
// x, y in pixels from the bottom left; z the distance from the camera along its forward axis.
glm::vec3 WorldToScreenPoint(const CameraParams& camera, glm::vec2 screenSize, glm::vec3 world);
Ray ScreenPointToRay(const CameraParams& camera, glm::vec2 screenSize, glm::vec2 screen);

}  // namespace bf
