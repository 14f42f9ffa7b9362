#pragma once
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshSource.h"

namespace bf {

// Holds its object's mesh. Content names a procedural shape and its parameters; code may also give
// it a mesh of its own. Clones share the template's mesh until one asks for its own instance.
class MeshFilter final : public ComponentOf<MeshFilter> {
public:
    static constexpr const char* kTypeName = "MeshFilter";

    std::string shape;  // name of the procedural shape; "" for an empty mesh that code fills

    // The mesh, or none. A shape from content is made here, the first time anything asks (the
    // renderer, when the object is first drawn).
    const std::shared_ptr<Mesh>& SharedMesh() const
    {
        if (!sharedMesh && source) {
            sharedMesh = source->Get();
        }
        return sharedMesh;
    }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh)
    {
        sharedMesh = std::move(mesh);
        source = nullptr;
        ownsMesh = false;
    }
    // The shape to make on first use, in place of a mesh now.
    void SetMeshSource(std::shared_ptr<MeshSource> from)
    {
        sharedMesh = nullptr;
        source = std::move(from);
        ownsMesh = false;
    }
    // Whether the mesh exists yet (a shape not yet wanted has none).
    bool HasMadeMesh() const { return sharedMesh != nullptr || (source && source->IsMade()); }

    // This object's own mesh instance: made on first use, so that changing it leaves others alone.
    Mesh& GetMesh()
    {
        if (!ownsMesh) {
            const std::shared_ptr<Mesh>& shared = SharedMesh();
            sharedMesh = shared ? std::make_shared<Mesh>(*shared) : std::make_shared<Mesh>();
            source = nullptr;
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
    mutable std::shared_ptr<Mesh> sharedMesh;
    std::shared_ptr<MeshSource> source;  // none once made here, or for a mesh code gave
    bool ownsMesh = false;
};

}  // namespace bf
