#pragma once

namespace bf {

// Every behaviour of the game, by its content name, the operations that on-screen controls and
// content checks may name, and the game's shapes and clips (art/). Safe to call more than once.
void RegisterGameComponents();

// Back to what a fresh process holds: the static game state and the analytics singletons. Tests use
// it to play "the app was closed and opened again".
void ResetGameStatics();
void ResetAnalyticsStatics();  // in analytics/

// One per game folder, each in that folder.
void RegisterFlowComponents();
void RegisterBridgeComponents();
void RegisterUnitComponents();
void RegisterTowerComponents();
void RegisterAnalyticsComponents();

}  // namespace bf
