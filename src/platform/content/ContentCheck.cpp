/*
 * Turns objects and components back into the JSON paths they were built from, and files faults
 * under them in the caller's error list.
 */
#include "platform/content/ContentCheck.h"

#include "platform/core/Object.h"

namespace bf {

std::string ContentCheck::PathOf(const Object* object) const
{
    auto it = paths.find(object);
    return it == paths.end() ? std::string("") : it->second;
}

std::string ContentCheck::PathOf(const Component& component) const
{
    if (auto it = componentPaths.find(&component); it != componentPaths.end()) {
        return it->second;
    }
    // No entry of its own was recorded, so the path is made from its position: the third component
    // gives "/components/2" after its object's path.
    const Object& object = component.GetObject();
    const auto& list = object.Components();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == &component) {
            return PathOf(&object) + "/components/" + std::to_string(i);
        }
    }
    return PathOf(&object);
}

void ContentCheck::Error(const std::string& jsonPath, const std::string& message) const
{
    errors.push_back({file, jsonPath, message});
}

}  // namespace bf
