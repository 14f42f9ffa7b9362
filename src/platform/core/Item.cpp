/*
 * Gives each live item a slot in a process-wide table and turns handles back into pointers.
 * Constructors register, the destructor unregisters, and freed slots are reused last in, first
 * out. Nothing here takes a lock, so items must not be created, destroyed or resolved
 * concurrently.
 */
#include "platform/core/Item.h"

#include <cassert>
#include <vector>

namespace bf {
namespace {

struct Slot {
    Item* item = nullptr;
    uint32_t generation = 1;
};

// Slot 0 stays empty so that a zero handle never resolves.
std::vector<Slot>& Slots()
{
    static std::vector<Slot> slots(1);
    return slots;
}

std::vector<uint32_t>& FreeSlots()
{
    static std::vector<uint32_t> free;
    return free;
}

Handle Register(Item* item)
{
    auto& slots = Slots();
    auto& free = FreeSlots();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].item = item;
    return {index, slots[index].generation};
}

void Unregister(Handle handle)
{
    auto& slot = Slots()[handle.index];
    assert(slot.generation == handle.generation && "item unregistered twice");
    slot.item = nullptr;
    // Outdates the handles already given out: after slot 5 goes from generation 1 to 2, handle {5,
    // 1} resolves to null even once the slot is reused.
    ++slot.generation;
    FreeSlots().push_back(handle.index);
}

}  // namespace

Item::Item() : handle(Register(this)) {}

// Registers afresh, because sharing the source's handle would unregister one slot twice.
Item::Item(const Item&) : handle(Register(this)) {}

Item::~Item() { Unregister(handle); }

Item* Item::Resolve(Handle handle)
{
    if (handle.index == 0) {
        return nullptr;
    }
    const auto& slots = Slots();
    if (handle.index >= slots.size()) {
        return nullptr;
    }
    const Slot& slot = slots[handle.index];
    return slot.generation == handle.generation ? slot.item : nullptr;
}

}  // namespace bf
