#pragma once
#include <functional>

#include <glm/glm.hpp>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/UIRect.h"

namespace bf {

// Places on the HUD that a slide heads for, asked for afresh each frame: a window that changes size
// mid-slide moves them, and a slide towards a position captured once would end in the wrong place.
namespace hud {

// Where `marker` stands now (where it last stood, once it is gone).
inline std::function<glm::vec3()> PlaceOf(const Ref<Object>& marker)
{
    glm::vec3 last = marker ? marker->transform.GetPosition() : glm::vec3(0.0f);
    return [marker, last]() mutable {
        if (const Object* o = marker.Get()) {
            last = o->transform.GetPosition();
        }
        return last;
    };
}

// The element's resting place: where the layout puts it at the window's present size. `saved` is the
// same place as it was taken before any resize, for an element the layout does not place.
inline std::function<glm::vec3()> RestingPlaceOf(const Ref<Object>& element, glm::vec3 saved)
{
    return [element, saved] {
        if (const Object* o = element.Get()) {
            if (const auto* rect = o->GetComponent<UIRect>(); rect && rect->IsLaidOut()) {
                return rect->LaidOutPosition();
            }
        }
        return saved;
    };
}

}  // namespace hud
}  // namespace bf
