#include "flow/LevelEndPanel.h"

#include <algorithm>
#include <string>

#include "flow/DataManager.h"
#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UiSystem.h"

namespace bf {
namespace {

// A waiting button shows it cannot be tapped yet.
constexpr float kWaitingAlpha = 0.45f;

void SetAnchorX(Object& object, float x)
{
    auto* rect = object.GetComponent<UIRect>();
    if (!rect || rect->anchor.x == x) {
        return;
    }
    rect->anchor.x = x;
    UiSystem::LayoutOne(*rect, object.GetScene().screenSize);
}

void SetWaiting(Object& button, bool waiting)
{
    if (auto* b = button.GetComponent<Button>()) {
        b->interactable = !waiting;
    }
    if (auto* image = button.GetComponent<Image>()) {
        image->color.w = waiting ? kWaitingAlpha : 1.0f;
    }
}

}  // namespace

void LevelEndPanel::Start()
{
    Object* object = GetScene().FindWithTag(GameManager::kTag);
    manager = object ? object->GetComponent<GameManager>() : nullptr;
    if (!tips.empty()) {
        // The attempt picks the tip, not the random generator: the game's seeded draws stay as they were.
        const size_t shown = size_t(std::max(DataManager::attempt - 1, 0)) % tips.size();
        for (size_t i = 0; i < tips.size(); ++i) {
            if (Object* tip = tips[i].Get()) {
                tip->SetActive(i == shown);
            }
        }
    }
    if (btnContinue) {
        if (const auto* rect = btnContinue->GetComponent<UIRect>()) {
            aloneAnchorX = rect->anchor.x;
        }
    }
    if (txtCoinsEarned) {
        txtCoinsEarned->text = "+0";
        if (btnContinue) {
            SetWaiting(*btnContinue, true);
        }
    } else {
        isCountDone = true;
    }
    RefreshUpgrade();
}

void LevelEndPanel::Update()
{
    if (!isCountDone) {
        countTime += GetScene().time.deltaTime;
        // Read each frame: the last enemy's coins may come to life after the panel does.
        const int32_t earned = manager ? manager->CoinsEarnedInLevel() : 0;
        const float t = countUpSeconds > 0.0f ? std::clamp(countTime / countUpSeconds, 0.0f, 1.0f) : 1.0f;
        const float eased = 1.0f - (1.0f - t) * (1.0f - t);
        shownCoins = std::min(earned, int32_t(float(earned) * eased + 0.5f));
        txtCoinsEarned->text = "+" + std::to_string(shownCoins);
        if (t >= 1.0f) {
            FinishCount();
        }
    }
    RefreshUpgrade();
}

void LevelEndPanel::FinishCount()
{
    isCountDone = true;
    shownCoins = manager ? manager->CoinsEarnedInLevel() : shownCoins;
    if (txtCoinsEarned) {
        txtCoinsEarned->text = "+" + std::to_string(shownCoins);
    }
    if (btnContinue) {
        SetWaiting(*btnContinue, false);
    }
}

void LevelEndPanel::RefreshUpgrade()
{
    if (!btnUpgrade || !manager) {
        return;
    }
    // Only while the coins that have landed cover the price: the panel never offers what the
    // purchase would refuse.
    const bool offered = manager->CanAffordUpgrade();
    // Nothing moves under a finger that is down: a press on RETRY must still end on RETRY.
    if (btnUpgrade->ActiveSelf() != offered && GetScene().input.GetPointer()) {
        return;
    }
    if (btnUpgrade->ActiveSelf() != offered) {
        btnUpgrade->SetActive(offered);
    }
    if (btnContinue) {
        SetAnchorX(*btnContinue, offered ? besideAnchorX : aloneAnchorX);
    }
    if (!offered) {
        return;
    }
    if (txtUpgradePrice) {
        txtUpgradePrice->text = std::to_string(GameManager::NextUpgradePrice());
    }
    if (txtUpgradeSoldiers) {
        txtUpgradeSoldiers->text = "+" + std::to_string(GameManager::SoldiersAddedByNextUpgrade()) + " soldiers";
    }
}

}  // namespace bf
