#pragma once
#include <array>

namespace bf {

// The sounds the game's code plays, by their names in the scene file's "sounds".
struct GameSounds {
    static constexpr const char* kBridgeTick = "BridgeTick";        // a bridge point laid
    static constexpr const char* kBridgeSet = "BridgeSet";          // a finished drawing holds
    static constexpr const char* kBridgeWashAway = "BridgeWashAway"; // a drawing that did not hold
    static constexpr const char* kMarchStart = "MarchStart";
    static constexpr const char* kFootstep = "Footstep";
    static constexpr const char* kMeleeHit = "MeleeHit";
    static constexpr const char* kArrowLoose = "ArrowLoose";
    static constexpr const char* kArrowHit = "ArrowHit";
    static constexpr const char* kFireballThrow = "FireballThrow";
    static constexpr const char* kFireballBlast = "FireballBlast";
    static constexpr const char* kUnitFall = "UnitFall";
    static constexpr const char* kCoinLand = "CoinLand";
    static constexpr const char* kUpgrade = "Upgrade";
    static constexpr const char* kButton = "Button";
    static constexpr const char* kWinSting = "WinSting";
    static constexpr const char* kLossSting = "LossSting";
    static constexpr const char* kMusic = "Music";                   // the loop under play

    static constexpr std::array kAll = {kBridgeTick, kBridgeSet, kBridgeWashAway, kMarchStart, kFootstep,
                                        kMeleeHit,   kArrowLoose, kArrowHit,      kFireballThrow, kFireballBlast,
                                        kUnitFall,   kCoinLand,   kUpgrade,       kButton,     kWinSting,
                                        kLossSting,  kMusic};
};

}  // namespace bf
