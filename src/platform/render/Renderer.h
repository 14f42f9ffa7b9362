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

    static constexpr float kFlashSeconds = 0.12f;

    std::shared_ptr<Material> material;
    bool castsShadow = true;
    double flashUntil = -1.0;  // run-time only: scene time until which a hit flash whitens the part

    // How far the hit flash whitens the part at scene time `now`: 1 as it begins, 0 once it is over.
    float FlashAmount(double now) const
    {
        const double left = flashUntil - now;
        return left > 0.0 ? float(left < kFlashSeconds ? left / kFlashSeconds : 1.0) : 0.0f;
    }

    void Fields(FieldVisitor& v) override
    {
        v("material", material);
        v("castsShadow", castsShadow);
        v("enabled", enabled);
    }
};

}  // namespace bf
