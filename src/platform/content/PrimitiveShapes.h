#pragma once

namespace bf {

// Registers the engine's own shapes with the ShapeRegistry. Safe to call more than once.
//
// Parameters every shape accepts:
//   color   [r, g, b] or [r, g, b, a] in 0..1, "#rrggbb" or "#rrggbbaa": multiplies the shape's vertex colours
//   offset  [x, y, z] (or [x, y]): moves the whole mesh in its own coordinates
//
// The shapes and their own parameters (default in brackets). Lengths in world units. "Stands" means
// the origin is at the bottom centre; "centred" means at the centre.
//   box        size [1,1,1] (number or [x,y,z]) .................................................. centred
//   sphere     radius [0.5], segments [12] (around; half as many rings), smooth [false] .......... centred
//   icosphere  radius [0.5], subdivisions [1] (0..4), smooth [false] ............................. centred
//   cylinder   radius [0.5], height [1], segments [12], smooth [false]; axis y ................... centred
//   capsule    radius [0.25], height [1] (total, caps included), segments [12]; axis y, smooth .. centred
//   cone       radius [0.5], height [1], segments [12]; base at y = 0, tip at y = height ........ stands
//   plane      size [10,10] (number or [x,z]), subdivisions [1]; faces up (+y) ................. centred
//   water      same as plane (a plain quad for water-like surfaces; the renderer draws its own water)
//   disc       radius [0.5], segments [24]; faces up ............................................ centred
//   ring       inner [0.92], outer [1], segments [48]; flat, faces up (range rings: scale by the range)
//   shadowBlob radius [0.45], opacity [0.45] (at the centre, 0..1), segments [12]; a soft black
//              disc facing up, fading out at the rim (vertex alpha). Under a figure whose parts do
//              not cast shadows it is a far cheaper shadow: lift it a little (offset [0, 0.02, 0])
//              so it does not fight the ground for depth
void RegisterPrimitiveShapes();

}  // namespace bf
