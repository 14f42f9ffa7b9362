#pragma once
#include "platform/core/Handle.h"

namespace bf {

// Anything a Ref can point at: scene objects and components. Each item holds a slot in the
// process-wide registry for as long as it lives; a copy is a new item with a slot of its own.
class Item {
public:
    Item();
    Item(const Item&);
    Item& operator=(const Item&) { return *this; }
    virtual ~Item();

    Handle GetHandle() const { return handle; }

    static Item* Resolve(Handle handle);

private:
    Handle handle;
};

}  // namespace bf
