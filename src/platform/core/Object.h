#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Item.h"
#include "platform/core/Transform.h"

namespace bf {

class Scene;

// A scene object: name, tag, layer, active flag, transform, children and components. The scene owns
// it; everyone else holds Ref<Object>.
class Object final : public Item {
public:
    Object(Scene& scene, std::string name);
    ~Object() override;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    Transform transform{*this};

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    bool IsTemplate() const { return isTemplate; }
    // Content's templates live inactive in the scene and never run; clones of them are ordinary.
    void MarkTemplate() { isTemplate = true; }
    // True from the moment its destruction (or an ancestor's) is due until the end-of-frame flush.
    bool IsDestroyed() const;

    Scene& GetScene() const { return *scene; }
    // Increases with each object the scene creates: the order of Scene::Objects().
    uint64_t CreationOrder() const { return creationOrder; }

    template <class T>
    T* GetComponent() const
    {
        for (const auto& c : components) {
            if (auto* t = As<T>(c.get()); t && !c->IsBeingDestroyed()) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const
    {
        std::vector<T*> found;
        for (const auto& c : components) {
            if (auto* t = As<T>(c.get()); t && !c->IsBeingDestroyed()) {
                found.push_back(t);
            }
        }
        return found;
    }
    // Searches this object and then its descendants, depth first; inactive ones too.
    template <class T>
    T* GetComponentInChildren() const
    {
        if (T* t = GetComponent<T>()) {
            return t;
        }
        for (const auto& child : transform.Children()) {
            if (Object* c = child.Get()) {
                if (T* t = c->template GetComponent<T>()) {
                    return t;
                }
                if (T* t = c->template GetComponentInChildren<T>()) {
                    return t;
                }
            }
        }
        return nullptr;
    }

    template <class T, class... Args>
    T* AddComponent(Args&&... args)
    {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

private:
    friend class Scene;
    friend class Transform;
    template <class T>
    static T* As(Component* c)
    {
        if constexpr (ExactComponentType<T>) {
            return c->TypeSlot() == ComponentTypeSlot<T>() ? static_cast<T*>(c) : nullptr;
        } else {
            return dynamic_cast<T*>(c);
        }
    }
    void OnParentChanged();

    Scene* scene;
    std::vector<std::unique_ptr<Component>> components;
    uint64_t creationOrder = 0;  // the scene's count at creation: the order of Scene::Objects()
    bool activeSelf = true;
    bool isTemplate = false;
    bool destroyQueued = false;
    bool erasing = false;  // torn down, waiting for the scene's one pass that deletes the torn-down
    bool dontDestroyOnLoad = false;
};

}  // namespace bf
