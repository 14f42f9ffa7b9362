/*
 * Packs baked tiles into one byte string and reads them back. Bytes and Parse must agree on one
 * order: magic, version, build id, entry count, then each entry's digest, tile size and tile, and
 * last a hash of all that. Parse passes each tile through IsWellFormedTile before recording where
 * it lies, and TileOf later copies it out from there.
 */
#include "platform/navigation/NavMeshBakeFile.h"

#include <cstdio>
#include <cstring>

#include <DetourNavMesh.h>

#include "platform/core/RegularFile.h"

namespace bf {
namespace {

constexpr std::string_view kMagic = "bridgefront navigation bakes\n";
// Parse refuses a longer id, so a program's own build id must fit in this.
constexpr size_t kMaxBuildIdBytes = 256;

void PutU32(std::string& out, uint32_t value)
{
    // Lowest byte first on any machine, as Reader::U32 expects: 258 is stored as the bytes 2, 1,
    // 0, 0.
    for (int i = 0; i < 4; ++i) {
        out.push_back(char((value >> (8 * i)) & 0xff));
    }
}

// Reads the file front to back; any read past the end leaves it failed for good.
struct Reader {
    std::string_view bytes;
    size_t at = 0;
    bool failed = false;

    std::string_view Take(size_t n)
    {
        // Compares with what is left, since at + n could wrap for a huge n.
        if (failed || n > bytes.size() - at) {
            failed = true;
            return {};
        }
        at += n;
        return bytes.substr(at - n, n);
    }
    uint32_t U32()
    {
        // A failed Take gives no bytes and so 0; only the failed flag tells that from a stored
        // zero.
        const std::string_view b = Take(4);
        uint32_t value = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            value |= uint32_t(uint8_t(b[i])) << (8 * i);
        }
        return value;
    }
};

Error Refused(const std::string& why) { return Error{"", "", "navigation bakes: " + why}; }

uint64_t Align4(uint64_t n) { return (n + 3) & ~uint64_t(3); }

template <class T>
T At(const unsigned char* bytes, uint64_t offset)
{
    // Copied out because the offset may not be aligned for T; the caller must have checked the
    // range.
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

}  // namespace

Sha256::Digest NavMeshBakeFile::InputDigest(const std::vector<unsigned char>& inputKey)
{
    Sha256 hash;
    hash.Update(inputKey.data(), inputKey.size());
    return hash.Finish();
}

std::string NavMeshBakeFile::Bytes(const std::vector<Entry>& entries, const std::string& buildId)
{
    std::string out(kMagic);
    PutU32(out, kFormatVersion);
    PutU32(out, uint32_t(buildId.size()));
    out += buildId;
    PutU32(out, uint32_t(entries.size()));
    for (const Entry& e : entries) {
        out.append(reinterpret_cast<const char*>(e.input.data()), e.input.size());
        // The entry's polygonCount is not stored: Parse takes it from the tile's header.
        PutU32(out, uint32_t(e.tile->size()));
        out.append(reinterpret_cast<const char*>(e.tile->data()), e.tile->size());
    }
    const Sha256::Digest whole = Sha256::Of(out);
    out.append(reinterpret_cast<const char*>(whole.data()), whole.size());
    return out;
}

std::shared_ptr<const std::vector<unsigned char>> NavMeshBakeFile::Contents::TileOf(const Stored& stored) const
{
    const auto* first = reinterpret_cast<const unsigned char*>(bytes.data()) + stored.offset;
    return std::make_shared<const std::vector<unsigned char>>(first, first + stored.size);
}

Result<NavMeshBakeFile::Contents> NavMeshBakeFile::Parse(std::string bytes, const std::string& buildId)
{
    if (buildId.empty()) {
        return Refused("this program has no build id to match");
    }
    Reader in{bytes};
    if (in.Take(kMagic.size()) != kMagic) {
        return Refused("not a file of baked meshes");
    }
    if (in.U32() != kFormatVersion || in.failed) {
        return Refused("another format version");
    }
    // The build id before the hash: another build's file costs no hash of its bytes.
    const uint32_t idSize = in.U32();
    if (in.failed || idSize > kMaxBuildIdBytes || in.Take(idSize) != buildId || in.failed) {
        return Refused("baked for another build");
    }
    // Keeps the subtraction below from wrapping and the body from ending before the reader: with
    // the reader at 60, the file needs 92 bytes.
    if (bytes.size() < in.at + Sha256::Digest().size()) {
        return Refused("cut short");
    }
    const size_t body = bytes.size() - Sha256::Digest().size();
    const Sha256::Digest whole = Sha256::Of(std::string_view(bytes).substr(0, body));
    if (std::memcmp(whole.data(), bytes.data() + body, whole.size()) != 0) {
        return Refused("damaged (its SHA-256 does not match)");
    }
    // Ends the reader before the trailing hash, so that no entry can take its bytes.
    in.bytes = std::string_view(bytes).substr(0, body);
    const uint32_t count = in.U32();
    Contents contents;
    // Nothing is reserved from count, and the first failed read ends the loop, however large the
    // count is.
    for (uint32_t i = 0; i < count && !in.failed; ++i) {
        Contents::Stored e;
        const std::string_view digest = in.Take(e.input.size());
        const uint32_t size = in.U32();
        const std::string_view tile = in.Take(size);
        if (in.failed) {
            break;
        }
        std::memcpy(e.input.data(), digest.data(), digest.size());
        const auto* data = reinterpret_cast<const unsigned char*>(tile.data());
        if (!IsWellFormedTile(data, tile.size())) {
            return Refused("entry " + std::to_string(i) + " is no whole Detour tile");
        }
        // An offset rather than a pointer, because bytes is moved into contents below and its
        // characters may change address.
        e.offset = size_t(tile.data() - bytes.data());
        e.size = tile.size();
        e.polygonCount = At<dtMeshHeader>(data, 0).polyCount;
        contents.entries.push_back(e);
    }
    // Leftover bytes are refused too, as when the count says 1 but two entries follow.
    if (in.failed || in.at != in.bytes.size()) {
        return Refused("its entries do not fill it exactly");
    }
    contents.bytes = std::move(bytes);
    return contents;
}

Result<NavMeshBakeFile::Contents> NavMeshBakeFile::Read(const std::string& path, const std::string& buildId)
{
    if (buildId.empty()) {
        return Refused("this program has no build id to match");
    }
    Result<std::string> bytes = RegularFile::ReadAll(path, kMaxFileBytes);
    if (!bytes) {
        return bytes.GetErrors();
    }
    return Parse(std::move(bytes).Value(), buildId);
}

Result<void> NavMeshBakeFile::Write(const std::string& path, const std::vector<Entry>& entries,
                                    const std::string& buildId)
{
    const std::string aside = path + ".new";
    const std::string bytes = Bytes(entries, buildId);
    FILE* out = std::fopen(aside.c_str(), "wb");
    const bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes before the test of written, so that an opened file is closed even after a short
    // write; its own failure counts because buffered bytes may be written only then. The rename
    // runs only if all of that went well.
    if (!out || std::fclose(out) != 0 || !written || std::rename(aside.c_str(), path.c_str()) != 0) {
        std::remove(aside.c_str());
        return Error{path, "", "cannot write the baked meshes"};
    }
    return {};
}

bool NavMeshBakeFile::IsWellFormedTile(const unsigned char* tile, size_t size)
{
    const uint64_t headerSize = Align4(sizeof(dtMeshHeader));
    if (size < headerSize) {
        return false;
    }
    const auto h = At<dtMeshHeader>(tile, 0);
    // Bounding the counts first keeps a negative one from becoming a huge unsigned size, and the
    // sums below far from overflowing.
    constexpr int kMaxCount = 1 << 22;
    for (int count : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                      h.detailTriCount, h.bvNodeCount, h.offMeshConCount}) {
        if (count < 0 || count > kMaxCount) {
            return false;
        }
    }
    // A bake makes one tile at the grid's origin, a detail mesh per polygon and no off-mesh links.
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION || h.x != 0 || h.y != 0 || h.layer != 0 ||
        h.offMeshConCount != 0 || h.offMeshBase != h.polyCount || h.detailMeshCount != h.polyCount) {
        return false;
    }
    // Each section starts where the one before it ends, padded to 4 bytes: with 5 vertices, polys
    // is verts + 60. Because the end must equal size, the reads below stay in the buffer as long
    // as their indices are below the counts.
    const uint64_t verts = headerSize;
    const uint64_t polys = verts + Align4(sizeof(float) * 3 * uint64_t(h.vertCount));
    const uint64_t links = polys + Align4(sizeof(dtPoly) * uint64_t(h.polyCount));
    const uint64_t detailMeshes = links + Align4(sizeof(dtLink) * uint64_t(h.maxLinkCount));
    const uint64_t detailVerts = detailMeshes + Align4(sizeof(dtPolyDetail) * uint64_t(h.detailMeshCount));
    const uint64_t detailTris = detailVerts + Align4(sizeof(float) * 3 * uint64_t(h.detailVertCount));
    const uint64_t bvTree = detailTris + Align4(4 * uint64_t(h.detailTriCount));
    const uint64_t end = bvTree + Align4(sizeof(dtBVNode) * uint64_t(h.bvNodeCount));
    if (end != size) {
        return false;
    }
    for (int i = 0; i < h.polyCount; ++i) {
        const auto p = At<dtPoly>(tile, polys + sizeof(dtPoly) * uint64_t(i));
        if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON || p.getType() != DT_POLYTYPE_GROUND) {
            return false;
        }
        for (int j = 0; j < p.vertCount; ++j) {
            const unsigned short nei = p.neis[j];
            // Neighbours count from 1 and 0 means none, so nei may equal polyCount. With
            // DT_EXT_LINK set the value is no polygon index and is not compared.
            if (p.verts[j] >= h.vertCount || ((nei & DT_EXT_LINK) == 0 && nei > h.polyCount)) {
                return false;
            }
        }
        const auto d = At<dtPolyDetail>(tile, detailMeshes + sizeof(dtPolyDetail) * uint64_t(i));
        // Summed in 64 bits, as a base near the top of 32 bits would wrap round to a small number
        // and pass.
        if (uint64_t(d.vertBase) + d.vertCount > uint64_t(h.detailVertCount) ||
            uint64_t(d.triBase) + d.triCount > uint64_t(h.detailTriCount)) {
            return false;
        }
        for (unsigned t = 0; t < d.triCount; ++t) {
            const unsigned char* tri = tile + detailTris + 4 * (uint64_t(d.triBase) + t);
            for (int k = 0; k < 3; ++k) {
                // Corners index the polygon's own vertices first, then its detail vertices: with 4
                // and 2 of them, 0 to 5 are valid. The fourth byte holds flags, so k stops at 3.
                if (tri[k] >= p.vertCount + d.vertCount) {
                    return false;
                }
            }
        }
    }
    for (int i = 0; i < h.bvNodeCount; ++i) {
        const auto node = At<dtBVNode>(tile, bvTree + sizeof(dtBVNode) * uint64_t(i));
        // A leaf holds a polygon index; a negative value is how many nodes to skip when the box is
        // missed. With 6 nodes, -6 passes and -7 is refused.
        if (node.i >= h.polyCount || node.i < -h.bvNodeCount) {
            return false;
        }
    }
    return true;
}

}  // namespace bf
