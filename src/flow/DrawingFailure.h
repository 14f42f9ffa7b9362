#pragma once
#include <cstdint>

namespace bf {

// Why a drawing was thrown away. The game shows no text for it: the deck crumbles into the water,
// the reason goes to the log, and sound may tell one reason from another.
enum class DrawingFailure : int32_t {
    OverWater,              // the finger, or a plank between two points, crossed ground that is no draw area or island
    ReleasedOffIslands,     // let go over something that is not an island
    ReleasedOnStartIsland,  // let go on the island the drawing began on
    TooFewPoints,           // fewer points than a bridge needs
    EndsOffTarget,          // the last point is too far from the target island's centre
    NothingLeftAfterTrim,   // every point lay too close to one island or the other
    BudgetRanOut,           // the draw budget was used up before the bridge got across
};

const char* Describe(DrawingFailure failure);

}  // namespace bf
