#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/render/Mesh.h"

namespace bf {

// Procedural low-poly meshes, built from a shape name and its parameters as authored in
// content/scene.json, for example {"shape": "cylinder", "radius": 4, "height": 2}.
//
// Every shape comes with normals: faceted parts carry their face normal on unshared vertices, smooth
// parts carry averaged normals. Shapes made of several materials (an island's grass and rock, a
// tree's trunk and leaves) carry per-vertex colours, which the renderer multiplies with the material
// colour; so their material is usually white. Single-material shapes have no vertex colours and take
// the material colour as it is. Triangles are seen from the side where their vertices run clockwise
// (left-handed, y up), so cross(b - a, c - a) points out of a closed shape.
//
// Parameters every shape accepts:
//   color   [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb": multiplies the shape's vertex colours
//   offset  [x, y, z]: moves the whole mesh in its own coordinates
//
// Shapes and their own parameters (default in brackets). Lengths in world units; a soldier is about
// 1.2 units tall. "Stands" means the origin is at the bottom centre; "centred" means at the centre.
//   box        size [1,1,1] (number or [x,y,z]) .................................................. centred
//   sphere     radius [0.5], segments [12] (around; half as many rings), smooth [false] .......... centred
//   icosphere  radius [0.5], subdivisions [1] (0..4), smooth [false] ............................. centred
//   cylinder   radius [0.5], height [1], segments [12], smooth [false]; axis y ................... centred
//   capsule    radius [0.25], height [1] (total, caps included), segments [12]; axis y, smooth .. centred
//   cone       radius [0.5], height [1], segments [12]; base at y = 0, tip at y = height ........ stands
//   plane      size [10,10] (number or [x,z]), subdivisions [1]; faces up (+y) ................. centred
//   water      same as plane (a plain quad for water-like surfaces; the renderer's own water is
//              RenderFrame::water)
//   disc       radius [0.5], segments [24]; faces up ............................................ centred
//   ring       inner [0.92], outer [1], segments [48]; flat, faces up (range rings: scale by the range)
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
//   helmet     radius [0.18], plume [false], plumeColor; origin at its rim, open below: put the rim
//              about 1.5 head radii above the neck (0.24 for the default head) to leave the eyes free
//   wizardHat  radius [0.22] (brim), height [0.4]; origin at the brim ........................ stands
//   sword      length [0.55] (blade), bladeColor, hiltColor; origin at the grip, blade up (+y)
//   shield     radius [0.22], rimColor; faces +z, centred
//   bow        height [0.7], depth [0.14] (how far the tips bend back), woodColor, stringColor;
//              origin at the grip, limbs along y, the belly faces +z and the string lies behind (-z)
//   staff      length [1.2], gemRadius [0.08], woodColor, gemColor; origin at the bottom end, up +y
//   arrow      length [0.6], shaftColor, headColor, featherColor; centred, points along +z
//   fireball   radius [0.25], subdivisions [1]; a faceted icosphere, centred
//   coin       radius [0.3], thickness [0.06], segments [12], faceColor, rimColor; stands upright
//              with its faces along +z and -z, centred (the raised faces stand a little proud of
//              the thickness)
//   hand       size [1] (overall scale; about 0.55 units long at 1), cuffColor; a pointing hand,
//              index finger along +y, origin at the fingertip, palm faces -z
//   flag       height [1.5] (pole), width [0.6], clothHeight [0.4], wave [0.08], poleColor,
//              clothColor; the cloth hangs from the pole top along +x, two-sided ........... stands
//   shadowBlob radius [0.45], opacity [0.45] (at the centre, 0..1), segments [12]; a soft black
//              disc facing up, fading out at the rim (vertex alpha). Under a unit whose parts do
//              not cast shadows it is a far cheaper shadow: lift it a little (offset [0, 0.02, 0])
//              so it does not fight the ground for depth
//
// MakeShape reports bad input as text rather than crashing: `unknown shape "cylindr"`, or, for a
// parameter, the parameter name first, `radius: expected a number greater than 0`, so that a content
// loader can prefix its own JSON path. Unknown parameter names are errors too (a misspelt "raduis"
// must not silently give the default).
std::shared_ptr<Mesh> MakeShape(const std::string& name, const nlohmann::json& params, std::string* error);

// The names MakeShape accepts, in the order documented above.
const std::vector<std::string>& ShapeNames();

// The individual builders, for code that wants a shape without going through JSON. Their arguments
// are trusted: out-of-range values are a programmer's error.
std::shared_ptr<Mesh> MakeBox(glm::vec3 size);
std::shared_ptr<Mesh> MakeSphere(float radius, int segments, bool smooth);
std::shared_ptr<Mesh> MakeIcosphere(float radius, int subdivisions, bool smooth);
std::shared_ptr<Mesh> MakeCylinder(float radius, float height, int segments, bool smooth);
std::shared_ptr<Mesh> MakeCapsule(float radius, float height, int segments);
std::shared_ptr<Mesh> MakeCone(float radius, float height, int segments);
std::shared_ptr<Mesh> MakePlane(glm::vec2 size, int subdivisions);
std::shared_ptr<Mesh> MakeDisc(float radius, int segments);
std::shared_ptr<Mesh> MakeRing(float innerRadius, float outerRadius, int segments);

}  // namespace bf
