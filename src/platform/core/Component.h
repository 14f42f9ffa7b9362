#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/core/FieldVisitor.h"
#include "platform/core/Item.h"

namespace bf {

class Object;
class Scene;
class Transform;

// A small dense number per concrete component type, handed out on first use: the scene keeps its
// lists of active components by it, so finding them needs neither a type's name nor a cast.
size_t NextComponentTypeSlot();
template <class T>
size_t ComponentTypeSlot()
{
    static const size_t slot = NextComponentTypeSlot();
    return slot;
}

// Something attached to a scene object. Engine components (colliders, renderers, UI) and the game's
// behaviours alike; a component's lifetime is its object's unless it is destroyed on its own.
class Component : public Item {
public:
    ~Component() override = default;

    Object& GetObject() const { return *owner; }
    Transform& GetTransform() const;
    Scene& GetScene() const;

    virtual const char* TypeName() const = 0;
    // ComponentTypeSlot of the concrete type.
    virtual size_t TypeSlot() const = 0;
    // A copy of the authored state for cloning; engine handles (bodies, agents) are not copied.
    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual void Fields(FieldVisitor& visitor) {}

    // The component starts or stops taking part in the scene: its object became active or inactive in
    // the hierarchy, or it was added to or removed from an active object.
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    // After cloning or loading, before activation: references of the clone point at its own parts.
    virtual void OnLoaded() {}

    bool IsActiveAndEnabled() const;
    bool IsActivated() const { return activated; }
    bool IsBeingDestroyed() const { return beingDestroyed; }

    bool enabled = true;

private:
    friend class Object;
    friend class Scene;
    Object* owner = nullptr;
    bool activated = false;
    bool beingDestroyed = false;
};

// Gives a component type its name and its clone by copy.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    using Base::Base;  // a base that takes arguments (a core class given its variant) keeps its constructors
    using ExactType = Derived;
    const char* TypeName() const override { return Derived::kTypeName; }
    size_t TypeSlot() const override { return ComponentTypeSlot<Derived>(); }
    std::unique_ptr<Component> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// A type whose objects are all of exactly that type, with a type slot of its own: a component is one
// of them when its slot matches, which is far cheaper than a dynamic_cast walking the class tree.
template <class T>
concept ExactComponentType = std::is_final_v<T> && requires { typename T::ExactType; } &&
                             std::is_same_v<typename T::ExactType, T>;

}  // namespace bf
