#pragma once
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace bf {

// Holds its object's mesh. Content names a procedural shape and its parameters; code may also give
// it a mesh of its own. Clones share the template's mesh until one asks for its own instance.
class MeshFilter final : public ComponentOf<MeshFilter> {
public:
    static constexpr const char* kTypeName = "MeshFilter";

    std::string shape;  // name of the procedural shape; "" for an empty mesh that code fills
    std::shared_ptr<Mesh> sharedMesh;

    // This object's own mesh instance: made on first use, so that changing it leaves others alone.
    Mesh& GetMesh()
    {
        if (!ownsMesh) {
            sharedMesh = sharedMesh ? std::make_shared<Mesh>(*sharedMesh) : std::make_shared<Mesh>();
            ownsMesh = true;
        }
        return *sharedMesh;
    }

    void Fields(FieldVisitor& v) override { v("shape", shape); }

    std::unique_ptr<Component> Clone() const override
    {
        auto copy = std::make_unique<MeshFilter>(*this);
        copy->ownsMesh = false;
        return copy;
    }

private:
    bool ownsMesh = false;
};

}  // namespace bf
