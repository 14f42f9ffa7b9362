// The shadow pass: the casters drawn into a depth map from the light, fitted to what the camera sees.
#include "app/render/GlRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/MatrixChecks.h"
#include "platform/render/Projection.h"

namespace bf {
namespace {

constexpr float kShadowDistance = 150.0f;       // from the light's eye to the shadow centre
constexpr float kShadowReceiverHeight = 6.0f;   // how far above the ground shadowed things reach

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
    // A shadow map of the same casters under the same light is the same picture: before the armies
    // march, and in menus, nothing that casts moves, so the pass is skipped.
    const uint64_t key = ShadowKey(casterGroups, lightViewProj);
    if (key == lastShadowKey) {
        stats.shadowReused = true;
        return;
    }
    lastShadowKey = key;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Only the faces turned to the light cast: that halves the triangles, the cost that counts on a
    // software rasteriser, and open meshes (the bridge deck, planes) face up, towards it. The light's
    // matrices may turn the winding round, which their determinant's sign tells.
    const bool sameWinding =
        (glm::determinant(glm::mat3(lightViewProj)) < 0.0f) == (glm::determinant(glm::mat3(v.viewProj)) < 0.0f);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    shadowProgram.Use();
    shadowProgram.Set("uLightViewProj", lightViewProj);
    DrawGroups(shadowProgram, casterGroups, sameWinding ? GL_CW : GL_CCW);
    glDisable(GL_POLYGON_OFFSET_FILL);
    EndPass("shadow");
}

glm::mat4 GlRenderer::FitShadow(const RenderFrame& frame, const glm::mat4& viewProj, glm::vec3 light,
                              float* texelWorld) const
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
    // Round the rectangle out to whole world units so that it changes size in steps, and snap its
    // corner to whole texels so that shadows do not crawl as the camera moves.
    lo = glm::floor(lo) - 1.0f;
    hi = glm::ceil(hi) + 1.0f;
    const glm::vec2 texel = (hi - lo) / static_cast<float>(kShadowMapSize);
    lo = glm::floor(lo / texel) * texel;
    hi = lo + texel * static_cast<float>(kShadowMapSize);
    *texelWorld = std::max(texel.x, texel.y);
    const glm::mat4 lightProj = glm::ortho(lo.x, hi.x, lo.y, hi.y, 1.0f, kShadowDistance * 2.0f);
    return lightProj * lightView;
}

uint64_t GlRenderer::ShadowKey(const std::vector<Group>& casterGroups, const glm::mat4& light) const
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* data, size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i) {
            h = (h ^ p[i]) * 1099511628211ull;
        }
    };
    mix(&light, sizeof light);
    for (const Group& g : casterGroups) {
        mix(&g.mesh->id, sizeof g.mesh->id);
        mix(&g.mesh->version, sizeof g.mesh->version);
        mix(&g.count, sizeof g.count);
        // Only the placement matters to a shadow, not the colour or glow.
        for (int i = 0; i < g.count; ++i) {
            mix(&instanceData[static_cast<size_t>(g.base + i) * kFloatsPerInstance], 12 * sizeof(float));
        }
    }
    return h == 0 ? 1 : h;
}

}  // namespace bf
