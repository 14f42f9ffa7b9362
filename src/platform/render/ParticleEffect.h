#pragma once
#include <string>

#include "platform/core/Component.h"

namespace bf {

// An effect's particles, simulated and drawn by the app while the object is active. Headless runs keep
// only this data: particles never touch the game's state or its random numbers.
class ParticleEffect final : public ComponentOf<ParticleEffect> {
public:
    static constexpr const char* kTypeName = "ParticleEffect";

    std::string preset;  // "blood", "drip", "explosion", "fireRange", "win", "drawSpark", "fireTrail", "splash", ...
    float scale = 1.0f;

    void Fields(FieldVisitor& v) override
    {
        v("preset", preset);
        v("scale", scale);
    }
};

}  // namespace bf
