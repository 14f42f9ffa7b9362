#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/core/Sha256.h"

namespace bf {

// The meshes the build baked for the levels' starts, kept in a file beside the program so that a
// cold start copies its first mesh instead of baking it. Each entry is the SHA-256 of a bake's whole
// input (NavMeshCache's key: geometry, solids and settings) and the Detour tile that bake made.
//
// The file is outside input. It holds a format version, the build id of the program it was baked
// for and a SHA-256 of all its bytes, and every tile must be laid out as Detour lays one out; a file
// that fails any of that (missing, cut short, damaged, another build's) is refused whole and the
// start bakes as it would without it.
class NavMeshBakeFile {
public:
    static constexpr const char* kFileName = "navigation.bakes";
    static constexpr uint32_t kFormatVersion = 1;
    static constexpr size_t kMaxFileBytes = size_t(64) << 20;

    struct Entry {
        Sha256::Digest input{};
        std::shared_ptr<const std::vector<unsigned char>> tile;
        int polygonCount = 0;
    };
    // A file read back: its bytes, and where each entry's tile lies in them. Only the tile a start
    // needs is copied out.
    struct Contents {
        struct Stored {
            Sha256::Digest input{};
            size_t offset = 0;
            size_t size = 0;
            int polygonCount = 0;  // read from the tile's header
        };
        std::string bytes;
        std::vector<Stored> entries;

        std::shared_ptr<const std::vector<unsigned char>> TileOf(const Stored& stored) const;
    };

    static Sha256::Digest InputDigest(const std::vector<unsigned char>& inputKey);

    // The file's whole bytes for these entries and this build id.
    static std::string Bytes(const std::vector<Entry>& entries, const std::string& buildId);
    // The entries of an undamaged file made for buildId (not empty), or what is wrong with it.
    static Result<Contents> Parse(std::string bytes, const std::string& buildId);
    static Result<Contents> Read(const std::string& path, const std::string& buildId);
    // Written aside and renamed, so that a start never reads half a file.
    static Result<void> Write(const std::string& path, const std::vector<Entry>& entries, const std::string& buildId);

    // Whether these bytes are a whole single-tile Detour mesh as a bake makes one: the header's
    // magic and version, the sections' sizes adding up to exactly the bytes there are, and every
    // index inside the section it points into. Detour trusts all of that.
    static bool IsWellFormedTile(const unsigned char* tile, size_t size);
};

}  // namespace bf
