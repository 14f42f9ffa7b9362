/*
 * Keeps one GPU copy for each distinct mesh content. Get goes through two maps: the first
 * remembers the content hash of a mesh id at its last seen version, the second leads from that
 * hash to the buffers, which Upload fills when the hash is new. Both maps are stamped with the
 * frame on each Get, and Evict drops what has gone unstamped for too long. Get, Evict and Clear
 * may all call GL, so they need the context current.
 */
#include "app/render/MeshCache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/core/Fnv1a.h"

namespace bf {
namespace {

struct Vertex {
    float position[3];
    float normal[3];
    uint8_t color[4];
};
// 12 + 12 + 4 bytes leave no padding. Hashing and comparing go over the raw bytes, and stray
// padding would keep equal vertices apart.
static_assert(sizeof(Vertex) == 28);

// Vertices are compared bit for bit: two corners merge only when everything about them is equal.
struct VertexHash {
    size_t operator()(const Vertex& v) const
    {
        return static_cast<size_t>(Fnv1a::Of(&v, sizeof v));
    }
};
struct VertexEqual {
    bool operator()(const Vertex& a, const Vertex& b) const { return std::memcmp(&a, &b, sizeof a) == 0; }
};

// Clamps first, so that colours out of range do not wrap: 1.2 gives 255, and 0.5 gives 127.5,
// rounded to 128.
uint8_t ToByte(float c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

Vertex MakeVertex(glm::vec3 p, glm::vec3 n, glm::vec4 c)
{
    return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {ToByte(c.x), ToByte(c.y), ToByte(c.z), ToByte(c.w)}};
}

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// FNV-1a and a second run with another start and step, folded: what two meshes must share to share
// a copy.
class ContentHash {
public:
    template <class T>
    void Add(const std::vector<T>& values)
    {
        // The count goes in before the data, so that the same bytes split differently between two
        // neighbouring lists do not hash alike.
        const size_t count = values.size();
        Bytes(&count, sizeof count);
        Bytes(values.data(), values.size() * sizeof(T));
    }
    uint64_t Value() const { return a ^ (b * 0x9e3779b97f4a7c15ull); }

private:
    // Both runs in one pass over the bytes.
    void Bytes(const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            a = (a ^ p[i]) * Fnv1a::kPrime;
            b = (b ^ p[i]) * Fnv1a::kPrime + 0x2545f4914f6cdd1dull;
        }
    }
    uint64_t a = Fnv1a::kGameStart;
    uint64_t b = 0x84222325cbf29ce4ull;
};

uint64_t HashOf(const Mesh& mesh)
{
    ContentHash h;
    h.Add(mesh.vertices);
    h.Add(mesh.triangles);
    h.Add(mesh.normals);
    h.Add(mesh.colors);
    return h.Value();
}

}  // namespace

// The pointer stays good while other meshes are added, since an unordered_map does not move its
// elements, but not past an Evict or Clear that drops the entry. An edited mesh moves to another
// entry; the old one stays until it ages out.
const MeshCache::Entry* MeshCache::Get(const Mesh& mesh, uint64_t frame)
{
    // Meshes are looked up by content, so that equal meshes built apart (the same shape with the same
    // parameters on many objects) share one copy and are drawn as instances of it. The content is
    // hashed again only when the mesh's version moves on.
    auto [source, added] = sources.try_emplace(mesh.Id());
    if (added || source->second.version != mesh.Version()) {
        source->second.content = HashOf(mesh);
        source->second.version = mesh.Version();
    }
    source->second.lastFrame = frame;
    auto [it, created] = entries.try_emplace(source->second.content);
    Entry& entry = it->second;
    if (created) {
        entry.id = source->second.content;
        entry.version = 0;
        Upload(mesh, &entry);
        ++uploads;
    }
    entry.lastFrame = frame;
    // An entry with nothing to draw stays in the map too, so an empty mesh is not processed again
    // on every call.
    return entry.count > 0 ? &entry : nullptr;
}

void MeshCache::Upload(const Mesh& mesh, Entry* entry)
{
    const size_t n = mesh.vertices.size();
    const bool colored = mesh.colors.size() == n;
    const bool hasNormals = mesh.normals.size() == n;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::unordered_map<Vertex, uint32_t, VertexHash, VertexEqual> unique;
    // Gives the index of an equal vertex already stored, or stores this one. A box in one colour
    // with flat faces ends up with 36 indices but 8 vertices.
    auto add = [&](const Vertex& v) {
        auto [it, inserted] = unique.try_emplace(v, static_cast<uint32_t>(vertices.size()));
        if (inserted) {
            vertices.push_back(v);
        }
        return it->second;
    };
    // Game code builds some meshes at run time; a stray index or a NaN must cost a triangle, not
    // an out-of-bounds read on the GPU.
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const int a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
            static_cast<size_t>(c) >= n) {
            continue;
        }
        const glm::vec3 pa = mesh.vertices[a], pb = mesh.vertices[b], pc = mesh.vertices[c];
        if (!Finite(pa) || !Finite(pb) || !Finite(pc)) {
            continue;
        }
        const glm::vec3 face = glm::cross(pb - pa, pc - pa);
        const float length = glm::length(face);
        // Written as a negated test so that a NaN length is refused along with zero.
        if (!(length > 0.0f) || !std::isfinite(length)) {
            continue;  // a degenerate triangle has no side to show
        }
        // Without normals the triangle stays flat, and the normals list is then never read below.
        bool flat = true;
        if (hasNormals) {
            for (int i : {a, b, c}) {
                const glm::vec3 nv = mesh.normals[i];
                // All three corners must agree with the face. One NaN normal makes the triangle
                // smooth; that corner then takes the face normal and the others keep their own.
                flat = flat && Finite(nv) && glm::dot(nv, face / length) > 0.9999f * glm::length(nv);
            }
        }
        for (int i : {a, b, c}) {
            const glm::vec3 normal = flat ? glm::vec3(0.0f) : (Finite(mesh.normals[i]) ? mesh.normals[i] : face / length);
            indices.push_back(add(MakeVertex(mesh.vertices[i], normal, colored ? mesh.colors[i] : glm::vec4(1.0f))));
        }
    }
    float radius = 0.0f;
    bool translucent = false;
    for (const Vertex& v : vertices) {
        radius = std::max(radius, glm::length(glm::vec3(v.position[0], v.position[1], v.position[2])));
        // Judged on the stored byte: an alpha of 0.999 rounds to 255 and counts as opaque, while
        // 0.998 gives 254 and needs blending.
        translucent = translucent || v.color[3] < 255;
    }
    if (!entry->vao) {
        glGenVertexArrays(1, &entry->vao);
        glGenBuffers(1, &entry->vbo);
        glGenBuffers(1, &entry->ebo);
    }
    glBindVertexArray(entry->vao);
    glBindBuffer(GL_ARRAY_BUFFER, entry->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    // Enabled here without a pointer: the entry can be drawn only after the renderer has pointed
    // these at its instance buffer.
    for (GLuint k = 0; k < kInstanceAttributes; ++k) {
        glEnableVertexAttribArray(kInstanceRow0 + k);
        glVertexAttribDivisor(kInstanceRow0 + k, 1);
    }
    // The vertex array records this binding, so it must be bound here and be unbound before the
    // element buffer is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry->ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    entry->count = static_cast<GLsizei>(indices.size());
    entry->vertices = static_cast<GLsizei>(vertices.size());
    entry->radius = radius;
    entry->translucent = translucent;
}

void MeshCache::Evict(uint64_t frame, uint64_t keepFrames)
{
    // The subtraction is unsigned, so frame must not run behind a stamp, or the difference wraps
    // to a huge age. With keepFrames 60, an entry last used in frame 100 survives frame 160 and
    // goes in 161. Losing a source costs only a new hash.
    std::erase_if(sources, [&](const auto& s) { return frame - s.second.lastFrame > keepFrames; });
    for (auto it = entries.begin(); it != entries.end();) {
        if (frame - it->second.lastFrame > keepFrames) {
            Release(&it->second);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

void MeshCache::Clear()
{
    for (auto& [id, entry] : entries) {
        Release(&entry);
    }
    entries.clear();
    sources.clear();
}

// Resets the entry to its defaults, so releasing it a second time deletes nothing.
void MeshCache::Release(Entry* entry)
{
    if (entry->vao) {
        glDeleteVertexArrays(1, &entry->vao);
    }
    if (entry->vbo) {
        glDeleteBuffers(1, &entry->vbo);
    }
    if (entry->ebo) {
        glDeleteBuffers(1, &entry->ebo);
    }
    *entry = Entry{};
}

}  // namespace bf
