/*
 * Finds an object's canvas by climbing from the object itself through its parents; with nested
 * canvases the innermost wins.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Object.h"

namespace bf {

const Canvas* Canvas::Of(const Object& object)
{
    for (const Object* o = &object; o; o = o->transform.GetParent()) {
        if (const auto* canvas = o->GetComponent<Canvas>()) {
            return canvas;
        }
    }
    return nullptr;
}

}  // namespace bf
