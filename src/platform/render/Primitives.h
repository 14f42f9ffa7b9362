#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"

namespace bf {

// The engine's basic shapes. The Build functions add to a builder, so that bigger shapes can be made
// of them; the Make functions give a finished single-material mesh with normals. Their arguments are
// trusted: out-of-range values are a programmer's error (content goes through the shape registry,
// which checks its parameters). Sizes are in world units; all are centred on the origin, but the cone,
// whose base lies at y = 0.
void BuildBox(MeshBuilder& b, glm::vec3 size);
// Around y with `segments` around and half as many rings. `stretch` pulls the two hemispheres apart
// along y (a capsule's cylinder part); `phase` turns the segments about y.
void BuildSphere(MeshBuilder& b, float radius, int segments, bool smooth, glm::vec3 center = glm::vec3(0.0f),
                 float stretch = 0.0f, glm::vec4 color = glm::vec4(1.0f), float phase = 0.0f);
void BuildIcosphere(MeshBuilder& b, float radius, int subdivisions, bool smooth);
void BuildCylinder(MeshBuilder& b, float radius, float height, int segments, bool smooth);  // axis y
void BuildCapsule(MeshBuilder& b, float radius, float height, int segments);  // height with the caps, smooth
void BuildCone(MeshBuilder& b, float radius, float height, int segments);     // tip at y = height
void BuildPlane(MeshBuilder& b, glm::vec2 size, int subdivisions);            // x by z, faces up
void BuildDisc(MeshBuilder& b, float radius, int segments, glm::vec3 center = glm::vec3(0.0f),
               glm::vec4 color = glm::vec4(1.0f));  // faces up
void BuildRing(MeshBuilder& b, float inner, float outer, int segments);  // flat, faces up
// A soft dark disc facing up: `opacity` in the middle, fading to nothing at the rim (vertex alpha).
void BuildShadowBlob(MeshBuilder& b, float radius, float opacity, int segments);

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
