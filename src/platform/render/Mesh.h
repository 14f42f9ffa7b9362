#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace bf {

// Geometry in the object's own coordinates. Triangles are index triples; a triangle is seen from the
// side where its vertices run clockwise (left-handed frame, y up). Without normals the renderer lights
// it with flat per-triangle normals.
class Mesh {
public:
    Mesh() : id(NextId()) {}
    // A copy is a new mesh: it gets its own id so that caches never confuse the two.
    Mesh(const Mesh& other)
        : vertices(other.vertices), triangles(other.triangles), normals(other.normals), colors(other.colors),
          id(NextId())
    {
    }
    Mesh& operator=(const Mesh& other)
    {
        vertices = other.vertices;
        triangles = other.triangles;
        normals = other.normals;
        colors = other.colors;
        ++version;
        return *this;
    }

    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;
    std::vector<glm::vec3> normals;  // empty: flat shading
    std::vector<glm::vec4> colors;   // empty, or one per vertex: multiplied with the material colour

    void Clear()
    {
        vertices.clear();
        triangles.clear();
        normals.clear();
        colors.clear();
        ++version;
    }
    void SetVertices(std::vector<glm::vec3> v)
    {
        vertices = std::move(v);
        ++version;
    }
    void SetTriangles(std::vector<int> t)
    {
        triangles = std::move(t);
        ++version;
    }
    // Renderers re-upload a mesh whose version changed since they last saw it.
    uint64_t Version() const { return version; }
    void MarkChanged() { ++version; }
    // Unique for the life of the process, never reused.
    uint64_t Id() const { return id; }

private:
    static uint64_t NextId()
    {
        static uint64_t next = 0;
        return ++next;
    }
    uint64_t id;
    uint64_t version = 0;
};

}  // namespace bf
