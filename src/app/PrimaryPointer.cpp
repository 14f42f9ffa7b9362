/*
 * Filters window pointer events down to one pointer's Down, Move and Up, with the id of the
 * pointer held kept between calls.
 */
#include "app/PrimaryPointer.h"

namespace bf {

void PrimaryPointer::Handle(const WindowEvent& e, Input& input)
{
    switch (e.type) {
    case WindowEvent::Type::PointerDown:
        // Id 0 needs button 1; ids above 0 count whatever the button.
        if (primary < 0 && (e.button == 1 || e.pointerId > 0)) {
            primary = e.pointerId;
            input.Feed({PointerAction::Down, e.position});
        }
        break;
    case WindowEvent::Type::PointerUp:
        if (e.pointerId == primary) {
            primary = -1;
            input.Feed({PointerAction::Up, e.position});
        }
        break;
    case WindowEvent::Type::PointerMove:
        if (primary < 0 ? e.pointerId == 0 : e.pointerId == primary) {
            input.Feed({PointerAction::Move, e.position});
        }
        break;
    default:
        break;
    }
}

}  // namespace bf
