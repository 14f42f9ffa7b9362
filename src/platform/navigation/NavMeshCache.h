#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshBakeFile.h"
#include "platform/navigation/NavMeshSettings.h"

namespace bf {

// Bakes, and keeps the last few meshes so that the same input again (a level played once more) is
// copied instead of baked. The input is compared byte for byte, geometry, solids and settings, so a
// copy is exactly the mesh a bake would give. Failed bakes are not kept. What no cache holds may be
// in the build's baked meshes (NavMeshBakeFile), found there by the SHA-256 of the same input.
class NavMeshCache {
public:
    static constexpr size_t kDefaultCapacity = 4;  // a level's start and march meshes, and one more level's

    explicit NavMeshCache(size_t capacity = kDefaultCapacity) : capacity(capacity) {}

    Result<std::unique_ptr<NavMesh>> Bake(const NavGeometry& geometry, const NavMeshSettings& settings);
    int Hits() const { return hits; }
    // Of the misses, the meshes copied from the build's file.
    int BakedFileHits() const { return bakedFileHits; }
    void Clear() { entries.clear(); }

    // The build's file for every cache in the process, read (again) at the next input no cache holds;
    // "" for none. A file that fails its checks is left unused, without a word: the bakes go on as without it.
    static void UseBakedFile(const std::string& path, const std::string& buildId);
    // Every mesh actually baked from now on goes into `into` as well, for the build's baker; null stops.
    static void RecordBakes(std::vector<NavMeshBakeFile::Entry>* into);

private:
    struct Entry {
        std::vector<unsigned char> key;
        NavMesh::Tile tile;
    };

    size_t capacity;
    std::vector<Entry> entries;  // most recently used last
    int hits = 0;
    int bakedFileHits = 0;
};

}  // namespace bf
