#include "towers/ShotTell.h"

#include <algorithm>

#include "towers/ShooterCore.h"

namespace bf {

void ShotTell::Start()
{
    if (Object* t = tell.Get()) {
        authoredScale = t->transform.localScale;
        t->SetActive(false);
    }
}

void ShotTell::Update()
{
    Object* t = tell.Get();
    const ShooterCore* shooter = GetObject().GetComponent<ShooterCore>();
    if (!t || !shooter) {
        return;
    }
    share = 0.0f;
    // Reloading at a live target, and the shot is close; or reloaded, when the shot comes on the
    // shooter's next frame step.
    if (shooter->isActive && shooter->target && shooter->state == ShooterCore::ShooterState::Attacking) {
        const float left = shooter->isFired ? shooter->shootDelay - shooter->shootTimer : 0.0f;
        if (leadSeconds > 0.0f && left <= leadSeconds) {
            share = std::clamp(1.0f - left / leadSeconds, 0.0f, 1.0f);
        }
    }
    t->SetActive(share > 0.0f);
    t->transform.localScale = authoredScale * (startScale + (1.0f - startScale) * share);
}

}  // namespace bf
