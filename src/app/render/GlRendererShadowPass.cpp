// The shadow pass: the casters drawn into a depth map from the light, fitted to what the camera sees.
#include "app/render/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/MatrixChecks.h"
#include "platform/core/Fnv1a.h"
#include "platform/render/Projection.h"

namespace bf {
namespace {

constexpr float kShadowDistance = 150.0f;       // from the light's eye to the shadow centre
constexpr float kShadowReceiverHeight = 6.0f;   // how far above the ground shadowed things reach
constexpr float kShadowFitMargin = 0.08f;       // of the needed size, on each side, for the camera to move in
constexpr float kShadowFitSlack = 1.3f;         // a kept fit may be this much larger than needed
constexpr float kShadowKeyTexels = 0.5f;        // a caster moving less than this part of a texel keeps the map

}  // namespace

void GlRenderer::DrawShadowMap(const RenderFrame& frame, const FrameView& v)
{
    shadowsDrawn = false;
    if (!frame.shadows || casterGroups.empty()) {
        return;
    }
    // An orthographic light over what the camera sees of the play square, so the texels go where
    // they show.
    lightViewProj = FitShadow(frame, v.viewProj, v.light, &shadowTexelWorld);
    shadowsDrawn = true;
    stats.shadowCasters = static_cast<int>(casters.size());
    stats.shadowTexelWorld = shadowTexelWorld;
    stillCasterGroups.clear();
    movingCasterGroups.clear();
    for (const Group& g : casterGroups) {
        (g.mesh == casterMerged ? stillCasterGroups : movingCasterGroups).push_back(g);
    }
    // A shadow map of the same casters under the same light is the same picture: before the armies
    // march, and in menus, nothing that casts moves, so the pass is skipped. The merged mesh of still
    // casters is rebuilt whenever one of them moves, so its identity stands for their placements.
    uint64_t lightKey = Fnv1a::kOffsetBasis;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            uint32_t bits = 0;
            std::memcpy(&bits, &lightViewProj[c][r], sizeof bits);
            lightKey = (lightKey ^ bits) * Fnv1a::kPrime;
        }
    }
    const uint64_t stillKey = ShadowKey(stillCasterGroups, lightKey, shadowTexelWorld);
    const uint64_t key = ShadowKey(movingCasterGroups, stillKey, shadowTexelWorld);
    if (key == lastShadowKey) {
        stats.shadowReused = true;
        return;
    }
    lastShadowKey = key;
    // Only the faces turned to the light cast: that halves the triangles, the cost that counts on a
    // software rasteriser, and open meshes (the bridge deck, planes) face up, towards it. The light's
    // matrices may turn the winding round, which their determinant's sign tells.
    const bool sameWinding =
        (glm::determinant(glm::mat3(lightViewProj)) < 0.0f) == (glm::determinant(glm::mat3(v.viewProj)) < 0.0f);
    shadowProgram.Use();
    shadowProgram.Set("uLightViewProj", lightViewProj);
    if (stillCasterGroups.empty()) {
        frameShadowStillKey = 0;
        DrawCasters(movingCasterGroups, shadowFramebuffer, sameWinding);
    } else {
        if (stillKey != lastStillShadowKey) {
            lastStillShadowKey = stillKey;
            stats.stillShadowRedrawn = true;
            DrawCasters(stillCasterGroups, stillShadowFramebuffer, sameWinding);
        }
        // The still casters' depths, then what moves over them: a copy of the map costs less than
        // rasterising the islands and the bridge again.
        RestoreStillShadow(stillKey);
        if (!movingCasterGroups.empty()) {
            DrawCasters(movingCasterGroups, 0, sameWinding);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EndPass("shadow");
}

void GlRenderer::DrawCasters(const std::vector<Group>& groups, GLuint framebuffer, bool sameWinding)
{
    // Framebuffer 0: the one bound already, whose depths are kept.
    if (framebuffer != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    if (framebuffer != 0) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    DrawGroups(shadowProgram, groups, sameWinding ? GL_CW : GL_CCW);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::RestoreStillShadow(uint64_t stillKey)
{
    // What each tile of the map will hold: the still depths and the moving casters that reach it, as
    // the sum of a key of each one's mesh and exact placement. A tile whose casters are those of the
    // last time, placed the same to the bit, already holds their depths: drawn again, they fail the
    // depth test and change nothing, so it is left as it is. Any other tile is put back first.
    std::fill(shadowTileKeys.begin(), shadowTileKeys.end(), uint64_t{0});
    bool lost = false;  // a caster without a footprint to keep track of
    const glm::mat3 linear(lightViewProj);
    // Each caster lies inside the sphere of its mesh's radius round its origin, scaled by its longest
    // axis; the light's projection is orthographic, so that is a disc on the map, whose radius in map
    // coordinates the rows of the projection's linear part bound.
    const glm::vec2 stretch(glm::length(glm::vec3(linear[0][0], linear[1][0], linear[2][0])),
                            glm::length(glm::vec3(linear[0][1], linear[1][1], linear[2][1])));
    const float half = 0.5f * static_cast<float>(kShadowMapSize);
    constexpr float kMarginTexels = 2.0f;  // the rasteriser's rounding at the disc's edge, and then some
    // Clamped as a float first: a far-off caster must not overflow the conversion to int.
    const auto tile = [](float texel) {
        return static_cast<int>(
            std::clamp(std::floor(texel / static_cast<float>(kShadowTileTexels)), -1.0f, float(kShadowTiles)));
    };
    for (const Group& g : movingCasterGroups) {
        for (int i = 0; i < g.count && !lost; ++i) {
            const float* rows = &instanceData[static_cast<size_t>(g.base + i) * kFloatsPerInstance];
            uint64_t key = Fnv1a::kOffsetBasis;
            auto mix = [&](uint64_t value) { key = (key ^ value) * Fnv1a::kPrime; key ^= key >> 29; };
            mix(g.mesh->id);
            mix(g.mesh->version);
            mix(g.mirrored ? 1u : 0u);
            float scale = 0.0f;
            for (int k = 0; k < 12; ++k) {
                uint32_t bits = 0;
                std::memcpy(&bits, &rows[k], sizeof bits);
                mix(bits);
            }
            for (int c = 0; c < 3; ++c) {
                scale = std::max(scale, glm::length(glm::vec3(rows[c], rows[4 + c], rows[8 + c])));
            }
            const glm::vec4 clip = lightViewProj * glm::vec4(rows[3], rows[7], rows[11], 1.0f);
            const glm::vec2 center = (glm::vec2(clip) + 1.0f) * half;
            const glm::vec2 reach = stretch * (g.mesh->radius * scale * half) + kMarginTexels;
            const glm::vec2 lo = center - reach, hi = center + reach;
            if (!(std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) && std::isfinite(hi.y))) {
                lost = true;
                break;
            }
            const int x0 = std::max(tile(lo.x), 0), x1 = std::min(tile(hi.x), kShadowTiles - 1);
            const int y0 = std::max(tile(lo.y), 0), y1 = std::min(tile(hi.y), kShadowTiles - 1);
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    shadowTileKeys[static_cast<size_t>(y) * kShadowTiles + x] += key | 1u;
                }
            }
        }
    }

    glBindFramebuffer(GL_READ_FRAMEBUFFER, stillShadowFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFramebuffer);
    const auto copy = [&](int x0, int y0, int x1, int y1) {
        glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    };
    if (lost || !tileRestore || frameShadowStillKey != stillKey) {
        copy(0, 0, kShadowMapSize, kShadowMapSize);
        stats.shadowTilesCopied = kShadowTiles * kShadowTiles;
        // Lost: all of the map again next time too.
        frameShadowStillKey = lost ? 0 : stillKey;
        // Still depths everywhere now, as if no caster had reached any tile.
        std::fill(lastShadowTileKeys.begin(), lastShadowTileKeys.end(), uint64_t{0});
    }
    // Tiles that no caster reached last time hold the still depths already.
    const auto stale = [&](size_t t) { return lastShadowTileKeys[t] != 0 && lastShadowTileKeys[t] != shadowTileKeys[t]; };
    for (int ty = 0; ty < kShadowTiles; ++ty) {
        const size_t row = static_cast<size_t>(ty) * kShadowTiles;
        for (int tx = 0; tx < kShadowTiles;) {
            if (!stale(row + tx)) {
                ++tx;
                continue;
            }
            const int start = tx;  // a run of them along the row at a time
            while (tx < kShadowTiles && stale(row + tx)) {
                ++tx;
            }
            copy(start * kShadowTileTexels, ty * kShadowTileTexels, tx * kShadowTileTexels,
                 (ty + 1) * kShadowTileTexels);
            stats.shadowTilesCopied += tx - start;
        }
    }
    lastShadowTileKeys.swap(shadowTileKeys);
}

glm::mat4 GlRenderer::FitShadow(const RenderFrame& frame, const glm::mat4& viewProj, glm::vec3 light,
                              float* texelWorld)
{
    const float extent = std::max(frame.shadowHalfExtent, 1.0f);
    const glm::vec3 center = frame.shadowCenter;
    const glm::vec3 up = std::abs(light.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 lightView = glm::lookAt(center - light * kShadowDistance, center, up);

    // Where the corners of the view meet the ground and a plane above it (tall objects near the
    // edge of the view receive shadows too), kept inside the play square.
    const glm::mat4 inverse = glm::inverse(viewProj);
    glm::vec2 lo(1e30f), hi(-1e30f);
    auto include = [&](glm::vec3 world) {
        world.x = std::clamp(world.x, center.x - extent, center.x + extent);
        world.z = std::clamp(world.z, center.z - extent, center.z + extent);
        const glm::vec3 p = glm::vec3(lightView * glm::vec4(world, 1.0f));
        lo = glm::min(lo, glm::vec2(p));
        hi = glm::max(hi, glm::vec2(p));
    };
    for (float x : {-1.0f, 1.0f}) {
        for (float y : {-1.0f, 1.0f}) {
            const glm::vec4 a = inverse * glm::vec4(x, y, -1.0f, 1.0f);
            const glm::vec4 b = inverse * glm::vec4(x, y, 1.0f, 1.0f);
            const glm::vec3 nearPoint = glm::vec3(a) / a.w;
            const glm::vec3 dir = glm::vec3(b) / b.w - nearPoint;
            for (float height : {0.0f, kShadowReceiverHeight}) {
                const float planeY = center.y + height;
                float t = 1.0f;  // the far plane, when the ray never reaches the plane
                if (std::abs(dir.y) > 1e-6f) {
                    const float hit = (planeY - nearPoint.y) / dir.y;
                    if (hit > 0.0f && hit < 1.0f) {
                        t = hit;
                    }
                }
                include(nearPoint + dir * t);
            }
        }
    }
    // The last rectangle serves as long as it holds what is needed and is not much larger: then
    // neither the shadows nor the key of the map move with the camera.
    const bool sameLight = shadowFit.valid && shadowFit.center == center && shadowFit.light == light;
    const bool holds = glm::all(glm::lessThanEqual(shadowFit.lo, lo)) && glm::all(glm::greaterThanEqual(shadowFit.hi, hi));
    // What a fit made now would measure at most (margins, rounding, snapping), and some slack.
    const glm::vec2 fresh = (hi - lo) * (1.0f + 2.0f * kShadowFitMargin) + 4.0f;
    const bool snug = glm::all(glm::lessThanEqual(shadowFit.hi - shadowFit.lo, fresh * kShadowFitSlack));
    if (!(sameLight && holds && snug)) {
        // Room to move in, then rounded out to whole world units so that it changes size in steps,
        // and its corner snapped to whole texels so that shadows do not crawl as the fit moves on.
        const glm::vec2 margin = (hi - lo) * kShadowFitMargin;
        lo = glm::floor(lo - margin) - 1.0f;
        hi = glm::ceil(hi + margin) + 1.0f;
        const glm::vec2 texel = (hi - lo) / static_cast<float>(kShadowMapSize);
        lo = glm::floor(lo / texel) * texel;
        hi = lo + texel * static_cast<float>(kShadowMapSize);
        shadowFit = {center, light, lo, hi, true};
    }
    lo = shadowFit.lo;
    hi = shadowFit.hi;
    const glm::vec2 texel = (hi - lo) / static_cast<float>(kShadowMapSize);
    *texelWorld = std::max(texel.x, texel.y);
    const glm::mat4 lightProj = glm::ortho(lo.x, hi.x, lo.y, hi.y, 1.0f, kShadowDistance * 2.0f);
    return lightProj * lightView;
}

uint64_t GlRenderer::ShadowKey(const std::vector<Group>& groups, uint64_t seed, float texelWorld) const
{
    uint64_t h = seed;
    auto mix = [&](uint64_t value) { h = (h ^ value) * Fnv1a::kPrime; h ^= h >> 29; };
    // A placement whose every vertex moved by less than this shows the same shadow, to the eye.
    const float step = std::max(texelWorld * kShadowKeyTexels, 1e-6f);
    for (const Group& g : groups) {
        mix(g.mesh->id);
        mix(g.mesh->version);
        mix(static_cast<uint64_t>(g.count) << 1 | (g.mirrored ? 1u : 0u));
        // Only the placement matters to a shadow, not the colour or glow. The rows of the matrix move
        // a vertex by their change times its distance from the mesh's origin, the mesh's radius at most.
        const float basisScale = std::max(g.mesh->radius, 1e-3f) / step;
        for (int i = 0; i < g.count; ++i) {
            const float* rows = &instanceData[static_cast<size_t>(g.base + i) * kFloatsPerInstance];
            for (int k = 0; k < 12; ++k) {
                const float scale = (k % 4 == 3) ? 1.0f / step : basisScale;
                const double steps = std::clamp(std::floor(double(rows[k]) * scale + 0.5), -1e15, 1e15);
                mix(static_cast<uint64_t>(static_cast<int64_t>(steps)));
            }
        }
    }
    return h == 0 ? 1 : h;
}

}  // namespace bf
