/*
 * Sets the edge markers bridgeWidth to either side, so a width of 1 spans 2 local units.
 */
#include "bridge/Point.h"

#include "platform/core/Object.h"

namespace bf {

void Point::Start()
{
    leftPoint->transform.localPosition = glm::vec3(-bridgeWidth, 0.0f, 0.0f);
    rightPoint->transform.localPosition = glm::vec3(bridgeWidth, 0.0f, 0.0f);
}

}  // namespace bf
