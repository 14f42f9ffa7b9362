#pragma once
#include <map>
#include <string>

#include "platform/core/Result.h"

namespace bf {

class Component;
class Object;
class Scene;

// What a content check can see of a freshly built scene, to report faults with their JSON paths.
class ContentCheck {
public:
    ContentCheck(const Scene& scene, const std::map<const Object*, std::string>& paths,
                 const std::map<const Component*, std::string>& componentPaths, Errors& errors, const std::string& file)
        : scene(scene), paths(paths), componentPaths(componentPaths), errors(errors), file(file)
    {
    }
    const Scene& scene;
    std::string PathOf(const Object* object) const;
    // The JSON path of a component's entry. A component an instance took from its template without
    // an entry of its own counts after the template's others, as it does in the built object.
    std::string PathOf(const Component& component) const;
    void Error(const std::string& jsonPath, const std::string& message) const;

private:
    const std::map<const Object*, std::string>& paths;
    const std::map<const Component*, std::string>& componentPaths;
    Errors& errors;
    const std::string& file;
};

}  // namespace bf
