#pragma once
#include <functional>
#include <memory>
#include <utility>

#include "platform/render/Mesh.h"

namespace bf {

// A mesh made the first time it is wanted. Content's shapes come as these: a level's meshes are made
// when the level is first shown rather than all of them at load, and a headless run, which draws
// nothing, makes few. A template and its clones share one source, so they share one mesh, as if it
// had been made at load.
class MeshSource {
public:
    using Make = std::function<std::shared_ptr<Mesh>()>;

    explicit MeshSource(Make make) : make(std::move(make)) {}

    const std::shared_ptr<Mesh>& Get()
    {
        if (!mesh) {
            mesh = make();
        }
        return mesh;
    }
    bool IsMade() const { return mesh != nullptr; }

private:
    Make make;
    std::shared_ptr<Mesh> mesh;
};

}  // namespace bf
