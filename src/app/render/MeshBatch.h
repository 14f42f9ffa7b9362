#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Mesh.h"

namespace bf {

// Meshes that are drawn once each (a bridge's points, the islands, the props), merged into one mesh
// in world space so that they cost one draw call instead of one each. Only parts that stood still
// since the last frame go in (a part that moves every frame would rebuild the batch every frame); the
// merged mesh is rebuilt when what goes into it changes: a part added or removed, moved, recoloured,
// or its mesh edited.
class MeshBatch {
public:
    struct Part {
        const Mesh* mesh = nullptr;
        glm::mat4 model{1.0f};
        glm::vec4 color{1.0f};  // multiplied into the vertex colours, as the material colour is
    };

    // Offered this frame's parts, in an order that holds from frame to frame; which of them went into
    // the merged mesh, by index.
    // With `knownStill` the caller vouches that every part stood still (another batch took them).
    const std::vector<bool>& Offer(std::span<const Part> parts, bool knownStill = false);
    // Whether the mesh of this id went into the merged mesh this frame.
    bool Holds(uint64_t meshId) const;
    // Whether the merged mesh holds exactly these parts.
    bool HoldsExactly(std::span<const Part> parts) const;
    bool Rebuilt() const { return rebuilt; }
    // Triangles in world space, wound as the parts show them, one vertex per corner.
    const Mesh& Merged() const { return merged; }
    size_t PartCount() const { return keys.size(); }

private:
    struct Key {
        uint64_t id = 0;
        uint64_t version = 0;
        glm::mat4 model{1.0f};
        glm::vec4 color{1.0f};
        bool operator==(const Key&) const = default;
    };
    void Rebuild(std::span<const Part> parts);

    std::vector<Key> keys;       // what the merged mesh holds
    std::vector<Key> offered;    // last frame's offer, by rising id
    std::vector<uint64_t> heldIds;  // the ids in keys, rising
    std::vector<Key> incoming;   // these are kept to spare a steady frame the allocations
    std::vector<Key> takenKeys;
    std::vector<Part> taken;
    std::vector<bool> takenFlags;
    bool built = false;
    bool rebuilt = false;
    Mesh merged;
};

}  // namespace bf
