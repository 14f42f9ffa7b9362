/*
 * Answers an object's state by walking up its parents, and tells the scene when its active flag,
 * parent or components change.
 */
#include "platform/core/Object.h"

#include "platform/core/Scene.h"

namespace bf {

Object::Object(Scene& scene, std::string name) : name(std::move(name)), scene(&scene) {}

Object::~Object() = default;

bool Object::ActiveInHierarchy() const
{
    for (const Object* o = this; o; o = o->transform.GetParent()) {
        // A template anywhere up the chain keeps everything beneath it inactive, whatever the
        // flags say.
        if (!o->activeSelf || o->isTemplate) {
            return false;
        }
    }
    return true;
}

bool Object::IsDestroyed() const
{
    for (const Object* o = this; o; o = o->transform.GetParent()) {
        if (o->destroyQueued) {
            return true;
        }
    }
    return false;
}

void Object::SetActive(bool active)
{
    if (activeSelf == active) {
        return;
    }
    activeSelf = active;
    scene->RefreshActivation(*this);
}

Component* Object::AddComponent(std::unique_ptr<Component> component)
{
    // Set before the scene is told, because the component reaches its object, transform and scene
    // through owner.
    component->owner = this;
    Component* raw = component.get();
    components.push_back(std::move(component));
    scene->OnComponentAdded(*raw);
    return raw;
}

void Object::OnParentChanged() { scene->RefreshActivation(*this); }

}  // namespace bf
