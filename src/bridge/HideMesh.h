#pragma once
#include "platform/core/Behaviour.h"

namespace bf {

// Keeps its object out of the picture while it goes on taking part in the scene (colliders, markers).
class HideMesh final : public BehaviourOf<HideMesh> {
public:
    static constexpr const char* kTypeName = "HideMesh";

    void Start() override;
};

}  // namespace bf
