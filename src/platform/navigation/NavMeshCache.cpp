/*
 * Serves a mesh from the cheapest source that has it. Bake turns the input into a byte key and
 * looks for it among the cache's own entries, then looks for the key's digest in the build's file,
 * and only then runs a real bake. A mesh from either of the last two sources is stored as an entry
 * unless the capacity is zero. The file's path, contents and recording list sit in one
 * process-wide object behind a mutex; a cache's own entries have no lock.
 */
#include "platform/navigation/NavMeshCache.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <type_traits>

namespace bf {

namespace {

template <class T>
void Append(std::vector<unsigned char>& key, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    key.insert(key.end(), bytes, bytes + sizeof(T));
}

template <class T>
void AppendAll(std::vector<unsigned char>& key, const std::vector<T>& values)
{
    // The count goes in ahead of the elements, so bytes moved from the end of one list to the
    // start of the next give a different key.
    Append(key, values.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
    key.insert(key.end(), bytes, bytes + values.size() * sizeof(T));
}

// Field by field, so that no padding byte takes part.
std::vector<unsigned char> KeyOf(const NavGeometry& geometry, const NavMeshSettings& s)
{
    std::vector<unsigned char> key;
    key.reserve(geometry.Vertices().size() * sizeof(float) + geometry.Triangles().size() * sizeof(int) +
                geometry.Solids().size() * sizeof(NavSolid) + sizeof(NavMeshSettings) + 64);
    // A new setting must be added to this list, or two inputs that differ only in it would share
    // one mesh.
    for (float v : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlopeDegrees,
                    s.regionMinSize, s.regionMergeSize, s.edgeMaxLength, s.edgeMaxErrorCells, s.detailSampleCells,
                    s.detailMaxErrorCells})
        Append(key, v);
    AppendAll(key, geometry.Vertices());
    AppendAll(key, geometry.Triangles());
    Append(key, geometry.Solids().size());
    for (const NavSolid& solid : geometry.Solids()) {
        Append(key, int(solid.kind));
        Append(key, solid.worldToLocal);
        Append(key, solid.center);
        Append(key, solid.halfExtents);
        Append(key, solid.radius);
        Append(key, solid.halfHeight);
        Append(key, solid.boundsMin);
        Append(key, solid.boundsMax);
    }
    return key;
}

// What the process knows of the build's file; the caches of all scenes share it.
struct BakedFile {
    std::mutex lock;
    std::string path;
    std::string buildId;
    std::optional<NavMeshBakeFile::Contents> contents;  // read at the first lookup
    // Not owned: the list must stay alive until RecordBakes is given another one or null.
    std::vector<NavMeshBakeFile::Entry>* recording = nullptr;

    static BakedFile& Get()
    {
        static BakedFile file;
        return file;
    }

    std::optional<NavMeshBakeFile::Entry> Find(const Sha256::Digest& input)
    {
        std::lock_guard<std::mutex> held(lock);
        if (path.empty()) {
            return std::nullopt;
        }
        if (!contents) {
            auto read = NavMeshBakeFile::Read(path, buildId);
            // A failed read is stored as empty contents, so the file is not tried again at every
            // lookup.
            contents = read ? std::move(read).Value() : NavMeshBakeFile::Contents{};
        }
        for (const auto& e : contents->entries) {
            if (e.input == input) {
                return NavMeshBakeFile::Entry{e.input, contents->TileOf(e), e.polygonCount};
            }
        }
        return std::nullopt;
    }
};

}  // namespace

void NavMeshCache::UseBakedFile(const std::string& path, const std::string& buildId)
{
    BakedFile& file = BakedFile::Get();
    std::lock_guard<std::mutex> held(file.lock);
    file.path = path;
    file.buildId = buildId;
    // Dropping the contents makes the next Find read again, with the new path and build id.
    file.contents.reset();
}

void NavMeshCache::RecordBakes(std::vector<NavMeshBakeFile::Entry>* into)
{
    BakedFile& file = BakedFile::Get();
    std::lock_guard<std::mutex> held(file.lock);
    file.recording = into;
}

Result<std::unique_ptr<NavMesh>> NavMeshCache::Bake(const NavGeometry& geometry, const NavMeshSettings& settings)
{
    std::vector<unsigned char> key = KeyOf(geometry, settings);
    auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.key == key; });
    if (found != entries.end()) {
        // Moves the hit to the back and keeps the order of the rest: a hit on B turns A B C D into
        // A C D B. The front is then the entry unused for longest, the one to evict.
        std::rotate(found, found + 1, entries.end());
        hits++;
        return NavMesh::FromTile(entries.back().tile);
    }
    BakedFile& file = BakedFile::Get();
    const Sha256::Digest input = NavMeshBakeFile::InputDigest(key);
    Result<std::unique_ptr<NavMesh>> baked = [&]() -> Result<std::unique_ptr<NavMesh>> {
        if (const auto found = file.Find(input)) {
            auto copied = NavMesh::FromTile({found->tile, settings, found->polygonCount});
            // A stored tile that gives no mesh is passed over, and the code goes on to a real
            // bake.
            if (copied) {
                bakedFileHits++;
                return copied;
            }
        }
        auto fresh = NavMesh::Bake(geometry, settings);
        if (fresh) {
            // Locked only after the bake, so a long bake does not hold up other caches at the
            // shared file.
            std::lock_guard<std::mutex> held(file.lock);
            if (file.recording) {
                file.recording->push_back({input, (*fresh)->GetTile().data, (*fresh)->PolygonCount()});
            }
        }
        return fresh;
    }();
    // Zero capacity has to leave here: the size test below would hold for an empty list, and
    // erasing its begin() is undefined.
    if (!baked || capacity == 0)
        return baked;
    if (entries.size() >= capacity)
        entries.erase(entries.begin());
    entries.push_back({std::move(key), (*baked)->GetTile()});
    return baked;
}

}  // namespace bf
