/*
 * Builds the low-poly meshes of the "island", "rock" and "tree" shapes and registers them under
 * those names. A registered lambda reads its values from ShapeParams, with a fallback for each,
 * and hands them to a builder that adds coloured facets to the MeshBuilder. The variation comes
 * from a ShapeRandom seeded with the shape's seed and drawn in code order, so adding, removing or
 * moving a draw changes the look that existing seeds give.
 */
#include "art/GameArt.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/content/ShapeParams.h"
#include "platform/content/ShapeRegistry.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/ShapeRandom.h"

namespace bf {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMaxLength = ShapeParams::kMaxLength;

struct IslandParams {
    float radius = 6.0f;
    float height = 2.0f;
    int segments = 18;
    int seed = 0;
    glm::vec4 grass = Rgb(0.47f, 0.80f, 0.33f);
    glm::vec4 sand = Rgb(0.96f, 0.86f, 0.62f);
    glm::vec4 rock = Rgb(0.58f, 0.54f, 0.52f);
};

void BuildIsland(MeshBuilder& b, const IslandParams& p)
{
    // Widening before the addition keeps the sum clear of int overflow. The offsets 1, 101 and 7
    // give the three shapes different generator seeds when they share a seed parameter.
    ShapeRandom random(static_cast<uint64_t>(p.seed) + 1);
    const int n = p.segments;
    // Rings from the grass edge downwards: (radius factor, y, colour of the band above this ring).
    struct Band {
        float scale;
        float y;
        float jitter;
    };
    // The sand runs out under the water as a gentle shelf, so that a waterline anywhere between
    // -0.2 and -0.8 crosses a slope (foam shows on it) and the shallows read lighter than the deep.
    const std::vector<Band> bands = {
        {1.00f, 0.0f, 0.0f},                          // grass edge
        {1.03f, -0.14f, 0.01f},                       // grass lip
        {1.09f, -0.32f, 0.02f},                       // beach
        {1.26f, -std::min(0.85f, p.height * 0.5f), 0.03f},  // sandy shelf under the water
        {1.20f, -p.height * 0.75f, 0.05f},            // rock
        {0.85f, -p.height, 0.06f},                    // rock foot
    };
    // One factor per corner, shared by the rings, so the bumps of the coast line up from the grass
    // to the rock foot. A band's jitter only roughens them a little.
    std::vector<float> outline(n);
    for (int i = 0; i < n; ++i) {
        outline[i] = p.radius * random.Range(0.93f, 1.05f);
    }
    std::vector<std::vector<glm::vec3>> rings;
    for (const Band& band : bands) {
        std::vector<glm::vec3> ring;
        for (int i = 0; i < n; ++i) {
            const float a = 2.0f * kPi * i / n;
            const float r = outline[i] * band.scale * (1.0f + random.Range(-band.jitter, band.jitter));
            ring.emplace_back(std::cos(a) * r, band.y, std::sin(a) * r);
        }
        rings.push_back(std::move(ring));
    }
    // Grass top: a fan split into an inner and outer ring so the facets vary in shade.
    const glm::vec3 center(0.0f);
    std::vector<glm::vec3> inner(n);
    for (int i = 0; i < n; ++i) {
        // Half a step round from the outer corners, so inner[i] sits between corners i and i + 1.
        // Even with 5 segments the grass edge stays at least 0.93 * cos 36° = 0.75 of the radius
        // out, clear of the inner ring's 0.6.
        const float a = 2.0f * kPi * (i + 0.5f) / n;
        const float r = p.radius * random.Range(0.45f, 0.6f);
        inner[i] = {std::cos(a) * r, 0.0f, std::sin(a) * r};
    }
    const glm::vec3 up(0, 1, 0);
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        b.TriFacing(center, inner[i], inner[j], up, Shade(p.grass, random.Range(0.96f, 1.04f)));
        b.TriFacing(inner[i], rings[0][j], inner[j], up, Shade(p.grass, random.Range(0.94f, 1.03f)));
        b.TriFacing(inner[i], rings[0][i], rings[0][j], up, Shade(p.grass, random.Range(0.94f, 1.03f)));
    }
    // One colour for each gap between neighbouring rings: six rings, five colours. A new ring
    // needs a new colour here, or the loop below reads past the array.
    const glm::vec4 bandColor[] = {Shade(p.grass, 0.82f), p.sand, Shade(p.sand, 0.93f), p.rock, Shade(p.rock, 0.86f)};
    for (size_t band = 0; band + 1 < rings.size(); ++band) {
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            const glm::vec3 a = rings[band][i], c = rings[band][j];
            const glm::vec3 d = rings[band + 1][i], e = rings[band + 1][j];
            glm::vec3 out = (a + c + d + e) * 0.25f;
            // Dropping y leaves the horizontal direction away from the axis. That is enough to
            // tell the outer side, even where the rock tucks in under the shelf, because each ring
            // is lower than the one before.
            out.y = 0.0f;
            b.TriFacing(a, c, e, out, Shade(bandColor[band], random.Range(0.9f, 1.06f)));
            b.TriFacing(a, e, d, out, Shade(bandColor[band], random.Range(0.9f, 1.06f)));
        }
    }
    const glm::vec3 bottom(0.0f, -p.height, 0.0f);
    for (int i = 0; i < n; ++i) {
        b.TriFacing(bottom, rings.back()[i], rings.back()[(i + 1) % n], {0, -1, 0}, Shade(p.rock, 0.7f));
    }
}

void BuildRock(MeshBuilder& b, float radius, int seed, glm::vec4 color)
{
    ShapeRandom random(static_cast<uint64_t>(seed) + 101);
    std::vector<glm::vec3> verts;
    std::vector<glm::ivec3> faces;
    MeshBuilder::IcosphereUnit(0, &verts, &faces);
    for (glm::vec3& v : verts) {
        v *= radius * random.Range(0.8f, 1.15f);
        // Squashed, then lifted so that the rock sits slightly in the ground: with radius 0.5, a
        // point straight down at factor 1 ends at -0.35 + 0.275 = -0.075. Vertices are moved
        // before the faces are built, so neighbouring faces still share corners.
        v.y = v.y * 0.7f + radius * 0.55f;
    }
    const glm::vec3 center(0.0f, radius * 0.55f, 0.0f);
    for (const glm::ivec3& f : faces) {
        const glm::vec3 out = (verts[f.x] + verts[f.y] + verts[f.z]) / 3.0f - center;
        b.TriFacing(verts[f.x], verts[f.y], verts[f.z], out, Shade(color, random.Range(0.85f, 1.08f)));
    }
}

struct TreeParams {
    float height = 2.0f;
    float radius = 0.6f;
    bool pine = false;
    int seed = 0;
    glm::vec4 trunk = Rgb(0.52f, 0.34f, 0.2f);
    glm::vec4 leaf = Rgb(0.33f, 0.72f, 0.3f);
};

void BuildTree(MeshBuilder& b, const TreeParams& p)
{
    ShapeRandom random(static_cast<uint64_t>(p.seed) + 7);
    const float trunkHeight = p.height * (p.pine ? 0.3f : 0.45f);
    // The trunk runs 0.3 radius past trunkHeight so that it ends inside the crown and leaves no
    // gap.
    b.Prism(glm::vec3(0.0f), p.radius * 0.2f, p.radius * 0.14f, 0.0f, trunkHeight + p.radius * 0.3f, 6, p.trunk, 0.0f,
            false, true);
    if (p.pine) {
        const int tiers = 3;
        // The tiers overlap, and the factors bring the tip out near p.height: 0.3 + 0.7 / 3 * 1.35
        // * (2 * 0.62 + 1) is about 1.006 of it.
        const float tierHeight = (p.height - trunkHeight) / tiers * 1.35f;
        for (int t = 0; t < tiers; ++t) {
            const float y0 = trunkHeight + t * tierHeight * 0.62f;
            const float r = p.radius * (1.0f - t * 0.24f);
            b.Prism(glm::vec3(0.0f), r, 0.0f, y0, y0 + tierHeight, 7, Shade(p.leaf, 0.9f + 0.07f * t),
                    random.Range(0.0f, 1.0f));
        }
        return;
    }
    const float crownY = trunkHeight + p.radius * 0.85f;
    // Both lambdas hold the generator by reference, so crown shape and leaf shades draw from one
    // sequence.
    auto leafColor = [&](int) { return Shade(p.leaf, random.Range(0.88f, 1.08f)); };
    auto lumpy = [&](glm::vec3 v) { return v * random.Range(0.88f, 1.1f); };
    b.Icosphere({0.0f, crownY, 0.0f}, p.radius, 0, p.leaf, lumpy, leafColor);
    b.Icosphere({p.radius * 0.45f, crownY + p.radius * 0.35f, p.radius * 0.2f}, p.radius * 0.62f, 0, p.leaf,
                nullptr, leafColor);
    b.Icosphere({-p.radius * 0.4f, crownY + p.radius * 0.2f, -p.radius * 0.3f}, p.radius * 0.55f, 0, p.leaf,
                nullptr, leafColor);
}

}  // namespace

void RegisterTerrainShapes()
{
    ShapeRegistry::Register("island", [](MeshBuilder& b, ShapeParams& p) {
        IslandParams ip;
        ip.radius = p.Number("radius", ip.radius, 0.0f, kMaxLength);
        ip.height = p.Number("height", ip.height, 0.0f, kMaxLength);
        ip.segments = p.Integer("segments", ip.segments, 5, ShapeParams::kMaxSegments);
        ip.seed = p.Integer("seed", ip.seed, 0, 1 << 30);
        ip.grass = p.Color("grassColor", ip.grass);
        ip.sand = p.Color("sandColor", ip.sand);
        ip.rock = p.Color("rockColor", ip.rock);
        // Checked only while nothing else has failed. A low island would put its rings out of
        // order: at height 0.4 the shelf would be at -0.2, above the beach at -0.32.
        if (p.Ok() && ip.height <= 0.7f) {
            p.Fail("height", "must be more than 0.7 (the grass lip, beach and shelf)");
        }
        BuildIsland(b, ip);
    });
    ShapeRegistry::Register("rock", [](MeshBuilder& b, ShapeParams& p) {
        const float r = p.Number("radius", 0.5f, 0.0f, kMaxLength);
        const int seed = p.Integer("seed", 0, 0, 1 << 30);
        BuildRock(b, r, seed, p.Color("rockColor", Rgb(0.6f, 0.58f, 0.56f)));
    });
    ShapeRegistry::Register("tree", [](MeshBuilder& b, ShapeParams& p) {
        TreeParams tp;
        tp.height = p.Number("height", tp.height, 0.0f, kMaxLength);
        tp.radius = p.Number("radius", tp.radius, 0.0f, kMaxLength);
        // Leaving out "kind" gives the round tree.
        tp.pine = p.Choice("kind", "round", {"round", "pine"}) == "pine";
        tp.seed = p.Integer("seed", tp.seed, 0, 1 << 30);
        tp.trunk = p.Color("trunkColor", tp.trunk);
        tp.leaf = p.Color("leafColor", tp.leaf);
        BuildTree(b, tp);
    });
}

}  // namespace bf
