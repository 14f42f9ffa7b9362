#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/Text.h"

namespace bf {

class GameManager;

// On a result panel: what the end of a level shows besides its title. On a won level the coins it
// earned count up before the continue button takes a tap; on a lost one a tip, and an upgrade
// button beside the continue button whenever the army's next upgrade is affordable.
class LevelEndPanel final : public BehaviourOf<LevelEndPanel> {
public:
    static constexpr const char* kTypeName = "LevelEndPanel";

    Ref<Text> txtCoinsEarned;      // "+N", counted up; may be none (no count-up)
    Ref<Object> btnContinue;       // NEXT or RETRY; authored not interactable when it waits for the count
    Ref<Object> btnUpgrade;        // holds the button bound to GameManager.UpgradeArmy; may be none
    Ref<Text> txtUpgradePrice;     // may be none
    Ref<Text> txtUpgradeSoldiers;  // "+N soldiers"; may be none
    std::vector<Ref<Object>> tips; // one of them shows, a different one each attempt
    float countUpSeconds = 1.0f;
    float besideAnchorX = 0.73f;   // the continue button's anchor while the upgrade button shows

    void Fields(FieldVisitor& v) override
    {
        v("txtCoinsEarned", txtCoinsEarned);
        v("btnContinue", btnContinue);
        v("btnUpgrade", btnUpgrade);
        v("txtUpgradePrice", txtUpgradePrice);
        v("txtUpgradeSoldiers", txtUpgradeSoldiers);
        v("tips", tips);
        v("countUpSeconds", countUpSeconds);
        v("besideAnchorX", besideAnchorX);
    }

    void Start() override;
    void Update() override;

    // The coins shown so far, and whether the count has reached the level's earnings.
    int32_t ShownCoins() const { return shownCoins; }
    bool IsCountDone() const { return isCountDone; }

private:
    void FinishCount();
    void RefreshUpgrade();

    Ref<GameManager> manager;
    float countTime = 0.0f;
    int32_t shownCoins = 0;
    bool isCountDone = false;
    float aloneAnchorX = 0.5f;
};

}  // namespace bf
