/*
 * Bakes the parts that stood still since the last frame into one world-space mesh. Offer compares
 * each part's key with last frame's offer and calls Rebuild only when the list of taken keys
 * differs from what the merged mesh holds. Holds and HoldsExactly read the keys and sorted ids
 * that Offer leaves behind, so their answers are those of the latest Offer.
 */
#include "app/render/MeshBatch.h"

#include <algorithm>
#include <utility>

namespace bf {

bool MeshBatch::Holds(uint64_t meshId) const
{
    // The binary search relies on Offer sorting heldIds each time it refills them.
    return std::binary_search(heldIds.begin(), heldIds.end(), meshId);
}

bool MeshBatch::HoldsExactly(std::span<const Part> parts) const
{
    // The comparison runs in order: the same parts in another order count as different, since keys
    // stand in the order the parts were taken.
    if (parts.size() != keys.size()) {
        return false;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part& p = parts[i];
        if (!(keys[i] == Key{p.mesh->Id(), p.mesh->Version(), p.model, p.color})) {
            return false;
        }
    }
    return true;
}

const std::vector<bool>& MeshBatch::Offer(std::span<const Part> parts, bool knownStill)
{
    incoming.clear();
    takenKeys.clear();
    taken.clear();
    takenFlags.assign(parts.size(), false);
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part& p = parts[i];
        const Key key{p.mesh->Id(), p.mesh->Version(), p.model, p.color};
        incoming.push_back(key);
        // Looks the id up in last frame's offer, which is sorted by id. One entry per id is
        // compared, so a mesh should be offered once a frame; a new mesh finds no equal key and
        // waits a frame.
        auto before = std::lower_bound(offered.begin(), offered.end(), key.id,
                                       [](const Key& k, uint64_t id) { return k.id < id; });
        if (knownStill || (before != offered.end() && *before == key)) {
            takenFlags[i] = true;
            takenKeys.push_back(key);
            taken.push_back(p);
        }
    }
    // Taken or not, every part offered now is what the next frame compares with, so a part that
    // has just moved can go in one frame later. The sort is what the search above depends on.
    offered.swap(incoming);
    std::sort(offered.begin(), offered.end(), [](const Key& a, const Key& b) { return a.id < b.id; });
    // The first call builds even when nothing was taken.
    rebuilt = !built || takenKeys != keys;
    if (rebuilt) {
        keys = takenKeys;
        heldIds.clear();
        for (const Key& k : keys) {
            heldIds.push_back(k.id);
        }
        std::sort(heldIds.begin(), heldIds.end());
        built = true;
        Rebuild(taken);
    }
    return takenFlags;
}

void MeshBatch::Rebuild(std::span<const Part> parts)
{
    Mesh next;
    for (const Part& p : parts) {
        const Mesh& m = *p.mesh;
        const size_t n = m.vertices.size();
        const bool hasNormals = m.normals.size() == n;
        const bool colored = m.colors.size() == n;
        const glm::mat3 linear(p.model);
        // The inverse transpose keeps normals perpendicular to their faces under uneven scaling.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
        // A mirroring placement turns the winding over; swapping two corners turns it back.
        const bool mirrored = glm::determinant(linear) < 0.0f;
        for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
            int corner[3] = {m.triangles[t], m.triangles[t + 1], m.triangles[t + 2]};
            bool inside = true;
            for (int c : corner) {
                inside = inside && c >= 0 && size_t(c) < n;
            }
            if (!inside) {
                continue;  // what the mesh cache would refuse, refused here too
            }
            // The face as the mesh has it: a vertex normal along it marks a flat face.
            const glm::vec3 meshFace = glm::cross(m.vertices[size_t(corner[1])] - m.vertices[size_t(corner[0])],
                                                  m.vertices[size_t(corner[2])] - m.vertices[size_t(corner[0])]);
            const float meshFaceLength = glm::length(meshFace);
            if (mirrored) {
                std::swap(corner[1], corner[2]);
            }
            glm::vec3 world[3];
            for (int k = 0; k < 3; ++k) {
                world[k] = glm::vec3(p.model * glm::vec4(m.vertices[size_t(corner[k])], 1.0f));
            }
            const glm::vec3 face = glm::cross(world[1] - world[0], world[2] - world[0]);
            const float length = glm::length(face);
            for (int k = 0; k < 3; ++k) {
                // Read after the swap, so that normal and colour stay with their own corner.
                const size_t i = size_t(corner[k]);
                next.triangles.push_back(int(next.vertices.size()));
                next.vertices.push_back(world[k]);
                // A flat face keeps its face normal, which the cache draws as flat again.
                glm::vec3 normal = length > 0.0f ? face / length : glm::vec3(0.0f, 1.0f, 0.0f);
                if (hasNormals && meshFaceLength > 0.0f) {
                    const glm::vec3 given = m.normals[i];
                    // A cosine of 0.9999 is about 0.8 degrees. A zero normal fails this test and
                    // the length test below, and so keeps the face normal.
                    const bool flat = glm::dot(given, meshFace / meshFaceLength) > 0.9999f * glm::length(given);
                    const glm::vec3 turned = normalMatrix * given;
                    if (!flat && glm::length(turned) > 0.0f) {
                        normal = glm::normalize(turned);
                    }
                }
                next.normals.push_back(normal);
                next.colors.push_back((colored ? m.colors[i] : glm::vec4(1.0f)) * p.color);
            }
        }
    }
    merged = next;  // assignment moves the version on, so the mesh cache uploads it again
}

}  // namespace bf
