/*
 * Turns its object toward the camera found once in Start, so a main camera chosen later is not
 * followed; while that reference yields nothing, the object keeps its last rotation.
 */
#include "flow/lookAtCam.h"

#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"

namespace bf {

void lookAtCam::Start()
{
    cam = Camera::Main(GetScene());
    if (auto* canvas = GetObject().GetComponent<Canvas>()) {
        canvas->worldCamera = cam;
    }
}

void lookAtCam::Update()
{
    if (Camera* camera = cam.Get()) {
        GetTransform().LookAt(camera->GetTransform().GetPosition(), glm::vec3(0.0f, 1.0f, 0.0f));
    }
}

}  // namespace bf
