#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace bf {

// A shooter's warning before it fires: through the last `leadSeconds` of each reload the `tell` (a glow
// at the bow or the staff, authored as the shooter's child) shows and swells, and it goes out with the
// shot. It only reads the shooter: when and at what a tower shoots is the shooter's alone. A first
// shot at a fresh target comes without a reload, and so without a tell.
class ShotTell final : public BehaviourOf<ShotTell> {
public:
    static constexpr const char* kTypeName = "ShotTell";
    static constexpr float kMaxLeadSeconds = 5.0f;

    Ref<Object> tell;
    float leadSeconds = 0.4f;
    float startScale = 0.3f;  // of the tell's authored size, as it appears

    void Fields(FieldVisitor& v) override
    {
        v("tell", tell);
        v("leadSeconds", leadSeconds);
        v("startScale", startScale);
    }

    void Start() override;
    void Update() override;

    // The share of the tell shown now, 0 (hidden) to 1 (the shot is due).
    float Share() const { return share; }

private:
    glm::vec3 authoredScale{1.0f};
    float share = 0.0f;
};

}  // namespace bf
