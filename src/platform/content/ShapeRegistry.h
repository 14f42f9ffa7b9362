#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Result.h"
#include "platform/render/Mesh.h"

namespace bf {

class MeshBuilder;
class ShapeParams;

// Procedural meshes by the shape name content gives them, for example
// {"shape": "cylinder", "radius": 4, "height": 2}. The engine registers its primitives
// (PrimitiveShapes.h); the game registers its own art the same way.
//
// Every shape comes with normals: faceted parts carry their face normal on unshared vertices, smooth
// parts carry averaged normals. Shapes made of several materials (grass over rock, say) carry
// per-vertex colours, which the renderer multiplies with the material colour, so their material is
// usually white; single-material shapes take the material colour as it is.
class ShapeRegistry {
public:
    // Reads the shape's parameters and adds its triangles; a fault goes to the parameters (Fail).
    using Build = void (*)(MeshBuilder& builder, ShapeParams& params);

    // A name registered again keeps its place in Names() and takes the new builder.
    static void Register(const std::string& name, Build build);
    // The registered names, in the order they were first registered.
    static std::vector<std::string> Names();

    // Bad input is an error, not a crash: `unknown shape "cylindr"`, or, for a parameter, the
    // parameter's name as the error's path and what is wrong with it, so that a content loader can
    // put its own JSON path in front.
    static Result<std::shared_ptr<Mesh>> Make(const std::string& name, const nlohmann::json& params);
    // The faults Make would report, found without making the mesh.
    static Result<void> Check(const std::string& name, const nlohmann::json& params);
};

}  // namespace bf
