#pragma once
#include <cstdint>
#include <unordered_map>

// The target's GL header (app/desktop/ or app/web/, whichever the build puts on the include path).
#include "GlApi.h"
#include "platform/render/Mesh.h"

namespace bf {

// GPU copies of scene meshes, one per distinct content: meshes that are equal share a copy (and so are
// drawn as instances of one mesh); a mesh whose Mesh::Version() moves on is looked up by its content
// again.
//
// Software rasterisers shade vertices on one thread, so vertices are shared wherever possible:
// faceted triangles (no normals given, or normals equal to the face normal) are uploaded without a
// normal (zero) and the fragment shader takes the face normal from screen-space derivatives, which
// lets the faces of a box share its eight corners. Smooth triangles keep their normals.
class MeshCache {
public:
    struct Entry {
        GLuint vao = 0;
        GLuint vbo = 0;
        GLuint ebo = 0;
        GLsizei count = 0;     // indices to draw; 0 = nothing drawable
        GLsizei vertices = 0;
        uint64_t id = 0;       // the content's key: equal for equal meshes, and the same from run to run
        uint64_t version = 0;  // always 0: a changed mesh is another entry
        uint64_t lastFrame = 0;
        float radius = 0.0f;   // farthest vertex from the mesh origin, for glow halos
        bool translucent = false;  // some vertex colour has alpha below 1: needs blending
    };

    MeshCache() = default;
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;
    ~MeshCache() { Clear(); }

    // Uploads on first sight or after a change. Null when the mesh has nothing to draw.
    const Entry* Get(const Mesh& mesh, uint64_t frame);
    // Drops meshes not drawn in the last `keepFrames` frames (destroyed or hidden ones).
    void Evict(uint64_t frame, uint64_t keepFrames);
    void Clear();

    size_t Size() const { return entries.size(); }
    uint64_t Uploads() const { return uploads; }

    // Vertex attribute locations shared with the shaders.
    static constexpr GLuint kPosition = 0;
    static constexpr GLuint kNormal = 1;
    static constexpr GLuint kColor = 2;
    // Per-instance attributes (divisor 1), pointed at the renderer's instance buffer per draw: three
    // rows of the model matrix, the colour, and (glow, 0, 0, 0).
    static constexpr GLuint kInstanceRow0 = 3;
    static constexpr GLuint kInstanceAttributes = 5;

private:
    void Upload(const Mesh& mesh, Entry* entry);
    static void Release(Entry* entry);

    struct Source {
        uint64_t version = 0;
        uint64_t content = 0;
        uint64_t lastFrame = 0;
    };
    std::unordered_map<uint64_t, Source> sources;  // by Mesh::Id()
    std::unordered_map<uint64_t, Entry> entries;   // by content
    uint64_t uploads = 0;
};

}  // namespace bf
