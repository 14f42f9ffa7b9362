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
    ContentCheck(const Scene& scene, const std::map<const Object*, std::string>& paths, Errors& errors,
                 const std::string& file)
        : scene(scene), paths(paths), errors(errors), file(file)
    {
    }
    const Scene& scene;
    std::string PathOf(const Object* object) const;
    // The JSON path of a component's entry; on a template instance the template's components count
    // first, as they do in the built object.
    std::string PathOf(const Component& component) const;
    void Error(const std::string& jsonPath, const std::string& message) const;

private:
    const std::map<const Object*, std::string>& paths;
    Errors& errors;
    const std::string& file;
};

}  // namespace bf
