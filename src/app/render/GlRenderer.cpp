#include "app/render/GlRenderer.h"

#include <algorithm>
#include <ctime>
#include <chrono>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/GlContext.h"
#include "app/render/MatrixChecks.h"
#include "app/render/RendererShaders.h"
#include "platform/log/Log.h"
#include "platform/render/Projection.h"

namespace bf {
namespace {

// This thread's CPU time, for the renderer's own share of a frame (the GL driver's is the rest).
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}



// Half the side of the water's square around the camera.
float WaterExtent(const RenderFrame& frame) { return std::min(frame.camera.farClip * 0.95f, 3000.0f); }

glm::vec3 LightDirection(const RenderFrame& frame)
{
    const float length = glm::length(frame.lightDirection);
    return length > 1e-6f && std::isfinite(length) ? frame.lightDirection / length
                                                   : glm::normalize(RenderFrame{}.lightDirection);
}

void PushInstance(std::vector<float>* data, const DrawItem& item)
{
    const glm::mat4& m = item.model;
    for (int r = 0; r < 3; ++r) {
        data->insert(data->end(), {m[0][r], m[1][r], m[2][r], m[3][r]});
    }
    data->insert(data->end(), {item.color.x, item.color.y, item.color.z, item.color.w});
    data->insert(data->end(), {std::max(0.0f, item.glow), 0.0f, 0.0f, 0.0f});
}

}  // namespace

Result<void> GlRenderer::LoadFont()
{
#ifdef BF_FONT_ATLAS_PATH
    // The build baked the atlas; a missing, damaged or stale file costs one bake and one line.
    std::string whyBaked;
    const Result<void> font = atlas.LoadBakedOrBake(BF_FONT_ATLAS_PATH, BF_FONT_PATH, kFontBakePixels, &whyBaked);
    if (!whyBaked.empty()) {
        Log::Warning("the font atlas is baked again: " + whyBaked);
    }
    return font;
#else
    // The browser build bakes it at every start: it has no build step that runs the baker.
    return atlas.Load(BF_FONT_PATH, kFontBakePixels);
#endif
}

Result<void> GlRenderer::Init()
{
    Shutdown();
    if (Result<void> context = CheckGlContext(); !context) {
        return context;
    }
    if (!atlas.IsLoaded()) {
        if (Result<void> font = LoadFont(); !font) {
            return font;
        }
    }
    const struct {
        GlProgram* program;
        const char* name;
        const char* vertex;
        const char* fragment;
    } programs[] = {
        {&litProgram, "lit", shaders::kLitVertex, shaders::kLitFragment},
        {&shadowProgram, "shadow", shaders::kShadowVertex, shaders::kShadowFragment},
        {&skyProgram, "sky", shaders::kSkyVertex, shaders::kSkyFragment},
        {&waterProgram, "water", shaders::kWaterVertex, shaders::kWaterFragment},
        {&waveProgram, "waves", shaders::kWaveVertex, shaders::kWaveFragment},
        {&particleProgram, "particle", shaders::kParticleVertex, shaders::kParticleFragment},
        {&textProgram, "text", shaders::kTextVertex, shaders::kTextFragment},
        {&uiProgram, "ui", shaders::kUiVertex, shaders::kUiFragment},
    };
    for (const auto& p : programs) {
        if (Result<void> built = p.program->Create(p.name, p.vertex, p.fragment); !built) {
            Shutdown();
            return built;
        }
    }

    glGenBuffers(1, &instanceBuffer);

    // The frame's map is read filtered with depth comparison; the still casters' map is only copied
    // into it, texel for texel.
    const auto makeDepthTexture = [](GLuint& texture, GLint filter) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    };
    makeDepthTexture(shadowTexture, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    makeDepthTexture(stillShadowTexture, GL_NEAREST);
    for (const auto& [framebuffer, texture] : {std::pair{&shadowFramebuffer, shadowTexture},
                                               std::pair{&stillShadowFramebuffer, stillShadowTexture}}) {
        glGenFramebuffers(1, framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        // glDrawBuffer is desktop GL only; this form is in both OpenGL 3.3 and OpenGL ES 3.0.
        const GLenum noColour = GL_NONE;
        glDrawBuffers(1, &noColour);
        glReadBuffer(GL_NONE);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            Shutdown();
            return Error{"", "", "the shadow map framebuffer is incomplete"};
        }
    }

    glGenVertexArrays(1, &emptyVao);

    glGenTextures(1, &waveTexture);
    glBindTexture(GL_TEXTURE_2D, waveTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWaveTileCells, kWaveTileCells, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &waveFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, waveFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, waveTexture, 0);
    const GLenum waveStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (waveStatus != GL_FRAMEBUFFER_COMPLETE) {
        Shutdown();
        return Error{"", "", "the wave framebuffer is incomplete"};
    }

    // Particles: a unit quad per instance, instance data (centre, size, colour) streamed per frame.
    const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleQuad);
    glGenBuffers(1, &particleBuffer);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribDivisor(1, 1);
    glVertexAttribDivisor(2, 1);

    glGenVertexArrays(1, &textVao);
    glGenBuffers(1, &textBuffer);
    glBindVertexArray(textVao);
    glBindBuffer(GL_ARRAY_BUFFER, textBuffer);
    const GLsizei ts = sizeof(TextVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ts, reinterpret_cast<void*>(offsetof(TextVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ts, reinterpret_cast<void*>(offsetof(TextVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ts, reinterpret_cast<void*>(offsetof(TextVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, ts, reinterpret_cast<void*>(offsetof(TextVertex, outline)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, ts, reinterpret_cast<void*>(offsetof(TextVertex, outlineWidth)));

    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiBuffer);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
    const GLsizei us = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, local)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, half)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, params)));
    glBindVertexArray(0);

    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.Width(), atlas.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.Pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    if (glGetError() != GL_NO_ERROR) {
        Shutdown();
        return Error{"", "", "OpenGL reported an error while setting up the renderer"};
    }
    initialised = true;
    return {};
}

void GlRenderer::Shutdown()
{
    if (!initialised && !instanceBuffer && !litProgram.Id()) {
        return;
    }
    meshes.Clear();
    for (GLuint* buffer : {&instanceBuffer, &particleQuad, &particleBuffer, &textBuffer, &uiBuffer}) {
        if (*buffer) {
            glDeleteBuffers(1, buffer);
            *buffer = 0;
        }
    }
    for (GLuint* texture : {&shadowTexture, &stillShadowTexture, &atlasTexture, &waveTexture}) {
        if (*texture) {
            glDeleteTextures(1, texture);
            *texture = 0;
        }
    }
    for (GLuint* vao : {&emptyVao, &particleVao, &textVao, &uiVao}) {
        if (*vao) {
            glDeleteVertexArrays(1, vao);
            *vao = 0;
        }
    }
    for (GLuint* framebuffer : {&shadowFramebuffer, &stillShadowFramebuffer, &waveFramebuffer}) {
        if (*framebuffer) {
            glDeleteFramebuffers(1, framebuffer);
            *framebuffer = 0;
        }
    }
    for (GlProgram* p : {&litProgram, &shadowProgram, &skyProgram, &waterProgram, &waveProgram, &particleProgram,
                         &textProgram, &uiProgram}) {
        p->Destroy();
    }
    initialised = false;
    lastShadowKey = 0;
    lastStillShadowKey = 0;
    frameShadowStillKey = 0;
    shadowFit = {};
}

void GlRenderer::SetCommonUniforms(GlProgram& program, const RenderFrame& frame)
{
    // Below the horizon there is water, fogged to the horizon colour; without water, a darker haze.
    const glm::vec3 below = frame.water.enabled ? frame.skyHorizonColor : frame.skyHorizonColor * 0.85f;
    program.Set("uLightDir", LightDirection(frame));
    program.Set("uLightColor", frame.lightColor);
    program.Set("uAmbientSky", frame.ambientSkyColor);
    program.Set("uAmbientGround", frame.ambientGroundColor);
    program.Set("uSkyTop", frame.skyTopColor);
    program.Set("uSkyHorizon", frame.skyHorizonColor);
    program.Set("uBelowHorizon", below);
    program.Set("uCameraPos", frame.camera.position);
    program.Set("uFog", glm::vec2(frame.fogStartDistance, std::max(frame.fogEndDistance, frame.fogStartDistance + 1e-3f)));
    program.Set("uShadowMap", 1);
    program.Set("uShadowsOn", shadowsDrawn ? 1 : 0);
}

void GlRenderer::DrawGroups(GlProgram& program, const std::vector<Group>& groups, GLenum frontFace)
{
    const GLenum flipped = frontFace == GL_CW ? GL_CCW : GL_CW;
    for (const Group& g : groups) {
        // A mirrored placement turns clockwise triangles anticlockwise on screen.
        glFrontFace(g.mirrored ? flipped : frontFace);
        glBindVertexArray(g.mesh->vao);
        // No base instance in GL 3.3: point the instance attributes at the group instead.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const GLsizei stride = kFloatsPerInstance * sizeof(float);
        for (GLuint k = 0; k < MeshCache::kInstanceAttributes; ++k) {
            const size_t offset = (static_cast<size_t>(g.base) * kFloatsPerInstance + k * 4) * sizeof(float);
            glVertexAttribPointer(MeshCache::kInstanceRow0 + k, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offset));
        }
        glDrawElementsInstanced(GL_TRIANGLES, g.mesh->count, GL_UNSIGNED_INT, nullptr, g.count);
        ++stats.drawCalls;
        stats.vertices += g.mesh->vertices * g.count;
    }
    glFrontFace(GL_CW);
}

void GlRenderer::Render(const RenderFrame& frame, glm::ivec2 size)
{
    if (!initialised) {
        return;
    }
    ++frameIndex;
    stats = Stats{};
    EndPass(nullptr);
    if (size.x <= 0 || size.y <= 0) {
        meshes.Evict(frameIndex, kEvictAfterFrames);
        return;  // minimised: nothing to draw into
    }
    FrameView v;
    v.view = ViewMatrix(frame.camera);
    v.projection = ProjectionMatrix(frame.camera, static_cast<float>(size.x) / size.y);
    v.viewProj = v.projection * v.view;
    v.light = LightDirection(frame);
    v.size = size;

    const double collectStart = ThreadCpuMs();
    CollectItems(frame, v);         // opaque by mesh, see-through back to front, casters, glow halos
    stats.ownMilliseconds = ThreadCpuMs() - collectStart;
    DrawShadowMap(frame, v);        // skipped when nothing that casts has moved
    DrawWaveTile(frame);            // the water reads it in the main pass
    DrawOpaque(frame, v);
    DrawWater(frame, v);            // before the sky, so that the sky fills only what is left
    DrawSky(frame, v);
    DrawTransparent();              // after the water: see-through things show it behind them
    DrawParticles(frame, v);        // no depth writes from here on
    DrawWorldTexts(frame, v);
    DrawUi(frame, size);            // last: over everything

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    meshes.Evict(frameIndex, kEvictAfterFrames);
    stats.cachedMeshes = meshes.Size();
    stats.meshUploads = meshes.Uploads();
    stats.batchUploads = batchUploads;
}

void GlRenderer::CollectItems(const RenderFrame& frame, const FrameView& v)
{
    opaque.clear();
    transparent.clear();
    casters.clear();
    halos.clear();
    for (const DrawItem& item : frame.items) {
        if (!item.mesh || !Finite(item.model) || item.color.w <= 0.0f) {
            continue;
        }
        const MeshCache::Entry* mesh = meshes.Get(*item.mesh, frameIndex);
        if (!mesh) {
            continue;
        }
        const float det = glm::determinant(glm::mat3(item.model));
        const Instance instance{mesh, &item, det < 0.0f, (v.view * item.model[3]).z};
        // See-through things cast no shadow: a shadow map has no half shadows to give them.
        const bool translucent = item.color.w < 0.999f || mesh->translucent;
        (translucent ? transparent : opaque).push_back(instance);
        if (item.castsShadow && frame.shadows && !translucent) {
            casters.push_back(instance);
        }
        if (item.glow > 0.0f) {
            const float scale = std::max({glm::length(glm::vec3(item.model[0])), glm::length(glm::vec3(item.model[1])),
                                          glm::length(glm::vec3(item.model[2]))});
            ParticleItem halo;
            halo.position = glm::vec3(item.model[3]);
            halo.size = 2.0f * mesh->radius * scale * (1.7f + 0.35f * std::min(item.glow, 4.0f));
            halo.color = glm::vec4(glm::vec3(item.color), glm::clamp(0.2f + 0.15f * item.glow, 0.0f, 0.8f));
            halo.additive = true;
            halos.push_back(halo);
        }
    }
    // Ordered by mesh id rather than address, so that the same frame always draws the same way.
    auto byMesh = [](const Instance& a, const Instance& b) {
        return a.mesh->id != b.mesh->id ? a.mesh->id < b.mesh->id : a.mirrored < b.mirrored;
    };
    std::sort(opaque.begin(), opaque.end(), byMesh);
    // Far to near, equal depths in the frame's order (their items lie in it, so by address):
    // std::stable_sort would do the same but takes a buffer from the heap on every call.
    std::sort(transparent.begin(), transparent.end(), [](const Instance& a, const Instance& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.item < b.item;
    });
    std::sort(casters.begin(), casters.end(), byMesh);
    BatchSingles(&opaque, &opaqueBatch, nullptr);
    stats.batchedMeshes = int(opaqueBatch.PartCount());
    BatchSingles(&casters, &casterBatch, &opaqueBatch);

    // All instance data goes into one buffer: opaque, transparent, then shadow casters. Runs of the
    // same mesh (and the same mirroring, which decides the winding) become one instanced draw.
    instanceData.clear();
    opaqueGroups.clear();
    transparentGroups.clear();
    casterGroups.clear();
    int next = 0;
    auto append = [&](const std::vector<Instance>& list, std::vector<Group>* groups) {
        for (const Instance& instance : list) {
            PushInstance(&instanceData, *instance.item);
            if (!groups->empty() && groups->back().mesh == instance.mesh &&
                groups->back().mirrored == instance.mirrored) {
                ++groups->back().count;
            } else {
                groups->push_back({instance.mesh, instance.mirrored, next, 1});
            }
            ++next;
        }
    };
    append(opaque, &opaqueGroups);
    append(transparent, &transparentGroups);
    append(casters, &casterGroups);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(instanceData.size(), 4) * sizeof(float)),
                 instanceData.empty() ? nullptr : instanceData.data(), GL_STREAM_DRAW);
    stats.instances = static_cast<int>(opaque.size() + transparent.size());
}

void GlRenderer::BatchSingles(std::vector<Instance>* list, MeshBatch* batch, const MeshBatch* stillFrom)
{
    // The list is sorted by mesh: a mesh drawn once stands alone between its neighbours. Glowing
    // items keep their own draw, as their glow is an instance's, not a vertex's.
    batchParts.clear();
    batchOffered.clear();
    batchKept.clear();
    for (size_t i = 0; i < list->size(); ++i) {
        const Instance& in = (*list)[i];
        const bool single = (i == 0 || (*list)[i - 1].mesh != in.mesh) &&
                            (i + 1 == list->size() || (*list)[i + 1].mesh != in.mesh);
        // The shadow pass takes what the main pass merged: known to stand still, the same frame.
        const bool still = !stillFrom || stillFrom->Holds(in.item->mesh->Id());
        if (single && in.item->glow <= 0.0f && still) {
            batchParts.push_back({in.item->mesh, in.item->model, in.item->color});
            batchOffered.push_back(in);
        } else {
            batchKept.push_back(in);
        }
    }
    if (stillFrom) {
        casterMerged = nullptr;
    }
    if (stillFrom && !batchParts.empty() && stillFrom->HoldsExactly(batchParts)) {
        // Everything merged casts: the main pass's merged mesh serves the shadow pass too.
        list->assign(batchKept.begin(), batchKept.end());  // into its own storage: no swapping of buffers
        if (const MeshCache::Entry* merged = meshes.Get(stillFrom->Merged(), frameIndex)) {
            list->push_back({merged, &batchItem, false, 0.0f});
            casterMerged = merged;
        }
        return;
    }
    const std::vector<bool>& taken = batch->Offer(batchParts, stillFrom != nullptr);
    stats.batchRebuilt = stats.batchRebuilt || batch->Rebuilt();
    batchUploads += batch->Rebuilt() && batch->PartCount() > 0 ? 1 : 0;
    for (size_t i = 0; i < taken.size(); ++i) {
        if (!taken[i]) {
            batchKept.push_back(batchOffered[i]);  // moved since the last frame: drawn on its own
        }
    }
    list->assign(batchKept.begin(), batchKept.end());
    if (batch->PartCount() > 0) {
        if (const MeshCache::Entry* merged = meshes.Get(batch->Merged(), frameIndex)) {
            list->push_back({merged, &batchItem, false, 0.0f});
            if (stillFrom) {
                casterMerged = merged;
            }
        }
    }
}

void GlRenderer::DrawWaveTile(const RenderFrame& frame)
{
    if (!frame.water.enabled) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, waveFramebuffer);
    glViewport(0, 0, kWaveTileCells, kWaveTileCells);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    waveProgram.Use();
    waveProgram.Set("uTime", frame.time);
    waveProgram.Set("uCell", kWaterCellSize);
    waveProgram.Set("uTile", static_cast<float>(kWaveTileCells));
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    EndPass("waves");
}

void GlRenderer::DrawOpaque(const RenderFrame& frame, const FrameView& v)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, v.size.x, v.size.y);
    glClearColor(frame.skyHorizonColor.x, frame.skyHorizonColor.y, frame.skyHorizonColor.z, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glActiveTexture(GL_TEXTURE0);

    litProgram.Use();
    SetCommonUniforms(litProgram, frame);
    litProgram.Set("uViewProj", v.viewProj);
    litProgram.Set("uLightViewProj", lightViewProj);
    litProgram.Set("uNormalOffset", shadowTexelWorld * 1.5f);
    litProgram.Set("uWater", glm::vec4(glm::vec3(frame.water.color), frame.water.enabled ? 1.0f : 0.0f));
    litProgram.Set("uWaterHeight", frame.water.height);
    litProgram.Set("uTime", frame.time);
    DrawGroups(litProgram, opaqueGroups, GL_CW);
    // On a software rasteriser nothing is shaded until a flush: this one sets its threads on the
    // costliest pass while this thread goes on with the rest of the frame.
    glFlush();
    EndPass("opaque");
}

bool GlRenderer::WaterHidesTheSky(const RenderFrame& frame, const FrameView& v) const
{
    if (!frame.water.enabled) {
        return false;
    }
    // Every pixel's view ray must meet the water between the near and the far plane, inside its
    // square. The screen's corners bound all of it: the points of the near and far planes are affine
    // in the screen position, and where a ray meets the water's plane is a ratio of affine functions
    // of it, whose extremes over the screen lie at the corners.
    const glm::mat4 inverse = glm::inverse(v.viewProj);
    const float extent = WaterExtent(frame) * 0.99f;  // a little in, for the rasteriser's edge rules
    const float h = frame.water.height;
    for (float x : {-1.0f, 1.0f}) {
        for (float y : {-1.0f, 1.0f}) {
            const glm::vec4 a4 = inverse * glm::vec4(x, y, -1.0f, 1.0f);
            const glm::vec4 b4 = inverse * glm::vec4(x, y, 1.0f, 1.0f);
            const glm::vec3 a = glm::vec3(a4) / a4.w;
            const glm::vec3 b = glm::vec3(b4) / b4.w;
            if (!(a.y > h + 1e-3f && b.y < h - 1e-3f)) {
                return false;
            }
            const glm::vec3 p = a + (b - a) * ((a.y - h) / (a.y - b.y));
            if (!(std::abs(p.x - frame.camera.position.x) < extent && std::abs(p.z - frame.camera.position.z) < extent)) {
                return false;
            }
        }
    }
    return true;
}

void GlRenderer::DrawSky(const RenderFrame& frame, const FrameView& v)
{
    // Looking down on the sea, the water has covered every pixel and the sky would fill none: on a
    // software rasteriser the full-screen pass still costs its depth tests.
    stats.skyDrawn = !(skyCulling && WaterHidesTheSky(frame, v));
    if (!stats.skyDrawn) {
        return;
    }
    // Only where nothing was drawn: at the far plane, behind everything.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    skyProgram.Use();
    SetCommonUniforms(skyProgram, frame);
    skyProgram.Set("uInverseViewProj", glm::inverse(v.viewProj));
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats.drawCalls;
    glDepthFunc(GL_LESS);
    EndPass("sky");
}

void GlRenderer::DrawTransparent()
{
    if (transparentGroups.empty()) {
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    litProgram.Use();  // its uniforms are still those of the opaque pass
    DrawGroups(litProgram, transparentGroups, GL_CW);
    EndPass("transparent");
}

void GlRenderer::EndPass(const char* name)
{
    if (!profiling) {
        return;
    }
    glFinish();
    const double now = std::chrono::duration<double, std::milli>(
                           std::chrono::steady_clock::now().time_since_epoch()).count();
    if (name) {
        stats.passMilliseconds.emplace_back(name, now - passStart);
    }
    passStart = now;
}

void GlRenderer::DrawWater(const RenderFrame& frame, const FrameView& v)
{
    if (!frame.water.enabled) {
        return;
    }
    // It blends over the clear colour, which is the horizon colour the sky has below the horizon
    // anyway, and writes depth, so the sky then fills only what is left above the horizon: on a
    // software rasteriser every full-screen layer saved is worth a whole frame of clear and swap.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    waterProgram.Use();
    SetCommonUniforms(waterProgram, frame);
    waterProgram.Set("uCenter", glm::vec3(frame.camera.position.x, frame.water.height, frame.camera.position.z));
    waterProgram.Set("uExtent", WaterExtent(frame));
    waterProgram.Set("uViewProj", v.viewProj);
    waterProgram.Set("uLightViewProj", lightViewProj);
    waterProgram.Set("uWaterColor", frame.water.color);
    waterProgram.Set("uTime", frame.time);
    waterProgram.Set("uCell", kWaterCellSize);
    waterProgram.Set("uTile", kWaveTileCells);
    waterProgram.Set("uWaves", 2);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, waveTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats.drawCalls;
    EndPass("water");
}

void GlRenderer::DrawParticles(const RenderFrame& frame, const FrameView& v)
{
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    const glm::mat4& view = v.view;
    using Sorted = SortedParticle;
    std::vector<Sorted>& blended = blendedParticles;
    std::vector<const ParticleItem*>& additive = additiveParticles;
    blended.clear();
    additive.clear();
    auto take = [&](const ParticleItem& p) {
        if (!(p.size > 0.0f) || p.color.w <= 0.0f || !std::isfinite(p.position.x) || !std::isfinite(p.position.y) ||
            !std::isfinite(p.position.z)) {
            return;
        }
        if (p.additive) {
            additive.push_back(&p);
        } else {
            blended.push_back({&p, (view * glm::vec4(p.position, 1.0f)).z});
        }
    };
    for (const ParticleItem& p : frame.particles) {
        take(p);
    }
    for (const ParticleItem& p : halos) {
        take(p);
    }
    if (blended.empty() && additive.empty()) {
        return;
    }
    std::sort(blended.begin(), blended.end(), [](const Sorted& a, const Sorted& b) { return a.depth > b.depth; });
    std::vector<float>& data = particleData;
    data.clear();
    auto push = [&](const ParticleItem& p) {
        data.insert(data.end(), {p.position.x, p.position.y, p.position.z, p.size, p.color.x, p.color.y, p.color.z,
                                 glm::clamp(p.color.w, 0.0f, 1.0f)});
    };
    for (const Sorted& s : blended) {
        push(*s.item);
    }
    for (const ParticleItem* p : additive) {
        push(*p);
    }
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    particleProgram.Use();
    particleProgram.Set("uView", view);
    particleProgram.Set("uProj", v.projection);
    particleProgram.Set("uCameraPos", frame.camera.position);
    particleProgram.Set("uFog", glm::vec2(frame.fogStartDistance, std::max(frame.fogEndDistance, frame.fogStartDistance + 1e-3f)));
    auto draw = [&](size_t first, size_t count, bool add) {
        if (count == 0) {
            return;
        }
        // No base instance in GL 3.3: point the instance attributes at the batch instead.
        const size_t offset = first * 8 * sizeof(float);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(offset));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                              reinterpret_cast<void*>(offset + 4 * sizeof(float)));
        glBlendFunc(GL_SRC_ALPHA, add ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        particleProgram.Set("uAdditive", add ? 1 : 0);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(count));
        ++stats.drawCalls;
    };
    draw(0, blended.size(), false);
    draw(blended.size(), additive.size(), true);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    stats.particles = static_cast<int>(blended.size() + additive.size());
    EndPass("particles");
}

std::vector<uint8_t> GlRenderer::ReadPixels(glm::ivec2 size) const
{
    if (size.x <= 0 || size.y <= 0) {
        return {};
    }
    const size_t row = static_cast<size_t>(size.x) * 4;
    std::vector<uint8_t> pixels(row * size.y);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom-up; images are stored top-down. Blending leaves partial alpha in the
    // framebuffer, but the window is opaque, so the image is too.
    std::vector<uint8_t> flipped(pixels.size());
    for (int y = 0; y < size.y; ++y) {
        std::copy_n(pixels.data() + static_cast<size_t>(size.y - 1 - y) * row, row, flipped.data() + y * row);
    }
    for (size_t i = 3; i < flipped.size(); i += 4) {
        flipped[i] = 255;
    }
    return flipped;
}

}  // namespace bf
