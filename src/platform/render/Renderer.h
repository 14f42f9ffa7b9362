#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace bf {

// Draws the mesh of its object's MeshFilter with one material. Serves as both the mesh renderer and
// the skinned-mesh renderer: a character's body is a rig of parts, each drawn by its own Renderer.
class Renderer final : public ComponentOf<Renderer> {
public:
    static constexpr const char* kTypeName = "Renderer";

    std::shared_ptr<Material> material;
    bool castsShadow = true;

    void Fields(FieldVisitor& v) override
    {
        v("material", material);
        v("castsShadow", castsShadow);
        v("enabled", enabled);
    }
};

}  // namespace bf
