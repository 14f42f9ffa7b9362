/*
 * Runs each topic's registration, so one call sets up the art.
 */
#include "art/GameArt.h"

namespace bf {

void RegisterGameArt()
{
    RegisterTerrainShapes();
    RegisterTowerShape();
    RegisterFigureShapes();
    RegisterGearShapes();
    RegisterPropShapes();
    RegisterUnitClips();
}

}  // namespace bf
