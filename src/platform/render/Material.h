#pragma once
#include <string>

#include <glm/glm.hpp>

namespace bf {

// Materials are colours: authored once by name in content and shared by the renderers that use them.
class Material {
public:
    std::string name;
    glm::vec4 color{1.0f};
    float glow = 0.0f;  // 0: none; above 0, the renderer adds an emissive halo of this strength
};

}  // namespace bf
