#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/Result.h"
#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshSettings.h"

namespace bf {

// Bakes, and keeps the last few meshes so that the same input again (a level played once more) is
// copied instead of baked. The input is compared byte for byte, geometry, solids and settings, so a
// copy is exactly the mesh a bake would give. Failed bakes are not kept.
class NavMeshCache {
public:
    static constexpr size_t kDefaultCapacity = 4;  // a level's start and march meshes, and one more level's

    explicit NavMeshCache(size_t capacity = kDefaultCapacity) : capacity(capacity) {}

    Result<std::unique_ptr<NavMesh>> Bake(const NavGeometry& geometry, const NavMeshSettings& settings);
    int Hits() const { return hits; }
    void Clear() { entries.clear(); }

private:
    struct Entry {
        std::vector<unsigned char> key;
        NavMesh::Tile tile;
    };

    size_t capacity;
    std::vector<Entry> entries;  // most recently used last
    int hits = 0;
};

}  // namespace bf
