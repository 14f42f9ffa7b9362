/*
 * Turns off the object's own Renderer at start; one must be there.
 */
#include "bridge/HideMesh.h"

#include "platform/core/Object.h"
#include "platform/render/Renderer.h"

namespace bf {

void HideMesh::Start() { GetObject().GetComponent<Renderer>()->enabled = false; }

}  // namespace bf
