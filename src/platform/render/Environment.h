#pragma once
#include "platform/core/Component.h"

namespace bf {

// The look of the world around the level: sky, sun, water and the square the sun's shadows cover.
// One per scene; the first active one counts.
class Environment final : public ComponentOf<Environment> {
public:
    static constexpr const char* kTypeName = "Environment";

    glm::vec4 skyTopColor{0.38f, 0.66f, 0.96f, 1.0f};
    glm::vec4 skyHorizonColor{0.82f, 0.92f, 1.0f, 1.0f};
    glm::vec3 lightDirection{-0.35f, -1.0f, 0.45f};  // the way the light travels
    glm::vec4 lightColor{1.0f, 0.96f, 0.88f, 1.0f};
    bool water = true;
    float waterHeight = -1.0f;
    glm::vec4 waterColor{0.16f, 0.58f, 0.84f, 1.0f};
    glm::vec3 shadowCenter{0.0f};
    float shadowHalfExtent = 40.0f;
    float fogStartDistance = 40.0f;
    float fogEndDistance = 160.0f;

    void Fields(FieldVisitor& v) override
    {
        v("skyTopColor", skyTopColor);
        v("skyHorizonColor", skyHorizonColor);
        v("lightDirection", lightDirection);
        v("lightColor", lightColor);
        v("water", water);
        v("waterHeight", waterHeight);
        v("waterColor", waterColor);
        v("shadowCenter", shadowCenter);
        v("shadowHalfExtent", shadowHalfExtent);
        v("fogStartDistance", fogStartDistance);
        v("fogEndDistance", fogEndDistance);
    }
};

}  // namespace bf
