#pragma once

namespace bf {

// The game's procedural art, registered with the engine by content name: the shapes of islands,
// towers, figures, their gear and the props (ShapeRegistry), and the clips and animator controllers
// of the units and shooters (ClipRegistry). Safe to call more than once.
void RegisterGameArt();

// Each topic registers its own; RegisterGameArt calls them all.
void RegisterTerrainShapes();
void RegisterTowerShape();
void RegisterFigureShapes();
void RegisterGearShapes();
void RegisterPropShapes();
void RegisterUnitClips();

// The shapes and their parameters (default in brackets), besides "color" and "offset", which every
// shape takes (see platform/content/PrimitiveShapes.h, with the engine's own shapes). Lengths in world
// units; a soldier is about 1.2 units tall. "Stands" means the origin is at the bottom centre;
// "centred" means at the centre. Colours take every form a material's colour does.
//   island     radius [6] (of the flat grass top), height [2] (depth of the rock below the grass,
//              more than 0.7), segments [18], seed [0] (jitter of the outline, deterministic),
//              grassColor, sandColor, rockColor; grass top at y = 0, a beach just below, a sandy
//              shelf reaching out to about 1.3 * radius at y = -min(0.85, height / 2) for the
//              shallows, then rock down to y = -height. Put the water between y = -0.2 and -0.8.
//   rock       radius [0.5], seed [0], rockColor ................................................ stands
//   tree       height [2], radius [0.6] (foliage), kind ["round"] ("round" or "pine"), seed [0],
//              trunkColor, leafColor ................................................................. stands
//   tower      radius [1.2], height [4] (floor of the top platform), segments [8], merlons [8]
//              (0 = none), stoneColor, trimColor, doorColor; the shooter stands at y = height .. stands
//   head       radius [0.16], eyes [true]; origin at the neck, the face looks along +z
//   torso      height [0.42], width [0.36], depth [0.22]; origin at the hips, grows up
//   arm        length [0.38], radius [0.06], fist [true]; origin at the shoulder, hangs down (-y)
//   upperArm   length [0.19], radius [0.06]; origin at the shoulder, hangs down
//   forearm    length [0.19], radius [0.055], fist [true]; origin at the elbow, hangs down
//   leg        length [0.45], radius [0.08], foot [true]; origin at the hip, hangs down, toes +z
//   helmet     radius [0.18], plume [false], plumeColor, horns [false], hornColor; origin at its rim, open below: put the rim
//              about 1.5 head radii above the neck (0.24 for the default head) to leave the eyes free
//   wizardHat  radius [0.22] (brim), height [0.4]; origin at the brim ........................ stands
//   sword      length [0.55] (blade), bladeColor, hiltColor; origin at the grip, blade up (+y)
//   shield     radius [0.22], sides [8], rimColor; faces +z, centred
//   bow        height [0.7], depth [0.14] (how far the tips bend back), woodColor, stringColor;
//              origin at the grip, limbs along y, the belly faces +z and the string lies behind (-z)
//   staff      length [1.2], gemRadius [0.08], woodColor, gemColor; origin at the bottom end, up +y
//   arrow      length [0.6], thickness [1], shaftColor, headColor, featherColor; centred, points along +z
//   fireball   radius [0.25], subdivisions [1]; a faceted icosphere, centred
//   coin       radius [0.3], thickness [0.06], segments [12], faceColor, rimColor; stands upright
//              with its faces along +z and -z, centred (the raised faces stand a little proud of
//              the thickness)
//   hand       size [1] (overall scale; about 0.55 units long at 1), cuffColor; a pointing hand,
//              index finger along +y, origin at the fingertip, palm faces -z
//   flag       height [1.5] (pole), width [0.6], clothHeight [0.4], wave [0.08], poleColor,
//              clothColor; the cloth hangs from the pole top along +x, two-sided ........... stands

// The clips: Stand, Walk, Punch (repeats every 0.4 s), Ready, Shoot, ThrowA, ThrowB, Death. The
// controllers: "unit" (value 1 Walk, 6 Punch, else Stand), "archer" (1 and 2 Shoot, 5 Death, else
// Ready), "wizard" (1 ThrowA, 2 ThrowB, 5 Death, else Ready).

}  // namespace bf
