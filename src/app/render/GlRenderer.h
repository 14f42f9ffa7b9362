#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

// The target's GL header (app/desktop/ or app/web/, whichever the build puts on the include path).
#include "GlApi.h"
#include "app/render/GlProgram.h"
#include "app/render/MeshBatch.h"
#include "app/render/MeshCache.h"
#include "app/render/RenderFrame.h"
#include "app/render/TextAtlas.h"

#include "platform/core/Result.h"

namespace bf {

// Draws a RenderFrame with OpenGL 3.3 core into the current context's default framebuffer:
// shadow map, lit objects, water, sky, see-through objects, particles and glow halos, world-space
// text, then the UI. It uses ViewMatrix/ProjectionMatrix exactly as the engine's screen queries do,
// so what WorldToScreenPoint and ScreenPointToRay say matches the picture to the pixel. The frame and
// most passes are in GlRenderer.cpp, the shadow pass in GlRendererShadowPass.cpp, the text and UI
// passes in GlRendererUiPass.cpp.
class GlRenderer {
public:
    struct Stats {
        int drawCalls = 0;
        int instances = 0;        // objects drawn in the main pass
        int shadowCasters = 0;
        bool shadowReused = false; // nothing that casts moved enough to show: last frame's shadow map served
        bool skyDrawn = false;           // false when the water hid it everywhere
        bool stillShadowRedrawn = false; // the map of the casters merged as standing still was drawn again
        int shadowTilesCopied = 0;       // tiles of the still map copied into the frame's map
        float shadowTexelWorld = 0.0f;   // world units across one shadow texel
        double ownMilliseconds = 0.0; // this thread's CPU in the renderer's own work (collecting, sorting, batching)
        int vertices = 0;         // mesh vertices submitted, over all passes
        int particles = 0;        // including glow halos
        size_t cachedMeshes = 0;
        uint64_t meshUploads = 0; // since Init
        int batchedMeshes = 0;    // drawn once each, merged into one mesh for the main pass
        bool batchRebuilt = false;
        uint64_t batchUploads = 0; // merged meshes uploaded, since Init (counted in meshUploads too)
        // Wall time per pass, filled only while profiling (SetProfiling): it waits for the GPU
        // after every pass, so a profiled frame is slower than a normal one.
        std::vector<std::pair<const char*, double>> passMilliseconds;
    };

    GlRenderer() = default;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;
    ~GlRenderer() { Shutdown(); }

    // Reads the font at BF_FONT_PATH (the build's baked atlas of it where there is one). It needs no
    // GL context, so a start may run it on a thread of its own while the window opens; nothing else
    // of the renderer may be used meanwhile.
    Result<void> LoadFont();
    // Needs a current GL 3.3 core context. Loads the font first unless LoadFont already has.
    Result<void> Init();
    void Render(const RenderFrame& frame, glm::ivec2 framebufferSize);
    // The pixels of the last rendered frame (call before swapping buffers): RGBA, top row first.
    std::vector<uint8_t> ReadPixels(glm::ivec2 size) const;
    void Shutdown();

    // Size in pixels of UI text at fontSize: the widest line and the block's height.
    glm::vec2 MeasureText(const std::string& text, float fontSize) const { return atlas.Measure(text, fontSize); }
    const Stats& LastStats() const { return stats; }
    void SetProfiling(bool on) { profiling = on; }
    // Off: the sky is drawn even where the water hides it (for tests that the skip changes nothing).
    void SetSkyCulling(bool on) { skyCulling = on; }
    // Off: the still casters' shadow map is copied whole into every frame's (for tests that copying
    // only the tiles whose moving casters changed changes nothing).
    void SetShadowTileRestore(bool on) { tileRestore = on; }

    static constexpr int kShadowMapSize = 1024;  // fitted to the view, so this goes a long way
    static constexpr int kShadowTileTexels = 32;  // the frame's map is put back from the still map in these
    static constexpr int kShadowTiles = kShadowMapSize / kShadowTileTexels;
    static constexpr uint64_t kEvictAfterFrames = 5;
    static constexpr float kFontBakePixels = 48.0f;
    static constexpr float kWaterCellSize = 1.6f;   // world units: the size of the wave facets
    static constexpr int kWaveTileCells = 64;       // the wave pattern repeats after this many cells
    static_assert((kWaveTileCells & (kWaveTileCells - 1)) == 0, "the water shader wraps cells with a mask");

private:
    static constexpr int kFloatsPerInstance = 20;  // three matrix rows, colour, (glow, 0, 0, 0)

    struct FrameView {
        glm::mat4 view{1.0f};
        glm::mat4 projection{1.0f};
        glm::mat4 viewProj{1.0f};
        glm::vec3 light{0.0f, -1.0f, 0.0f};  // unit length, the way the light travels
        glm::ivec2 size{0};
    };
    struct Instance {
        const MeshCache::Entry* mesh;
        const DrawItem* item;
        bool mirrored;
        float depth;  // along the camera's forward axis, for sorting transparent objects
    };
    struct Group {
        const MeshCache::Entry* mesh;
        bool mirrored;
        int base;
        int count;
    };
    struct TextVertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 color;
        glm::vec4 outline;
        float outlineWidth;
    };
    struct UiVertex {
        glm::vec2 position;
        glm::vec2 local;
        glm::vec2 half;
        glm::vec4 color;
        glm::vec4 params;
    };

    void SetCommonUniforms(GlProgram& program, const RenderFrame& frame);
    void CollectItems(const RenderFrame& frame, const FrameView& v);
    void DrawShadowMap(const RenderFrame& frame, const FrameView& v);
    void DrawWaveTile(const RenderFrame& frame);
    void DrawOpaque(const RenderFrame& frame, const FrameView& v);
    void DrawWater(const RenderFrame& frame, const FrameView& v);
    void DrawSky(const RenderFrame& frame, const FrameView& v);
    bool WaterHidesTheSky(const RenderFrame& frame, const FrameView& v) const;
    void DrawTransparent();
    void EndPass(const char* name);
    // What the shadow map of these casters under this light shows: placements quantised to a part of
    // a shadow texel, so a caster that moved less than the map can show leaves the key as it was.
    uint64_t ShadowKey(const std::vector<Group>& groups, uint64_t seed, float texelWorld) const;
    // The light's view-projection, and the world size of one shadow texel (for the normal offset
    // that keeps lit faces from shadowing themselves).
    glm::mat4 FitShadow(const RenderFrame& frame, const glm::mat4& viewProj, glm::vec3 light, float* texelWorld);
    void DrawCasters(const std::vector<Group>& groups, GLuint framebuffer, bool sameWinding);
    // Makes the frame's map the still casters' map plus what the moving casters drew into it last
    // time and draw again now, ready for them: a whole copy, or only the tiles where they changed.
    void RestoreStillShadow(uint64_t stillKey);
    // frontFace: the winding of front faces for unmirrored objects in this pass's projection.
    void DrawGroups(GlProgram& program, const std::vector<Group>& groups, GLenum frontFace);
    void DrawParticles(const RenderFrame& frame, const FrameView& v);
    void DrawWorldTexts(const RenderFrame& frame, const FrameView& v);
    void DrawUi(const RenderFrame& frame, glm::ivec2 size);
    void AppendImage(const UiImage& image, std::vector<UiVertex>* out) const;
    void DrawImages(const std::vector<UiVertex>& vertices, const glm::mat4& matrix);
    void AppendText(const std::string& text, float fontSize, float alignment, glm::vec4 color, glm::vec4 outline,
                    float outlineWidth, const glm::mat4& placement, std::vector<TextVertex>* out);
    void DrawText(const std::vector<TextVertex>& vertices, const glm::mat4& matrix);

    bool initialised = false;
    bool profiling = false;
    bool skyCulling = true;
    double passStart = 0.0;
    uint64_t frameIndex = 0;
    Stats stats;
    MeshCache meshes;
    TextAtlas atlas;

    GlProgram litProgram;
    GlProgram shadowProgram;
    GlProgram skyProgram;
    GlProgram waterProgram;
    GlProgram waveProgram;
    GlProgram particleProgram;
    GlProgram textProgram;
    GlProgram uiProgram;

    GLuint instanceBuffer = 0;
    GLuint shadowFramebuffer = 0;
    GLuint shadowTexture = 0;
    // The casters merged as standing still (the islands, the bridge, the props) alone: copied into
    // the frame's map, which then takes only what moves, so a walking army does not redraw them.
    GLuint stillShadowFramebuffer = 0;
    GLuint stillShadowTexture = 0;
    GLuint emptyVao = 0;       // core profile needs a bound VAO even for attribute-less draws
    GLuint particleVao = 0;
    GLuint particleQuad = 0;
    GLuint particleBuffer = 0;
    GLuint textVao = 0;
    GLuint textBuffer = 0;
    GLuint atlasTexture = 0;
    GLuint waveTexture = 0;
    GLuint waveFramebuffer = 0;
    GLuint uiVao = 0;
    GLuint uiBuffer = 0;

    glm::mat4 lightViewProj{1.0f};
    float shadowTexelWorld = 0.05f;  // world units
    uint64_t lastShadowKey = 0;      // what the shadow map shows; 0 = nothing yet
    uint64_t lastStillShadowKey = 0; // what the map of still casters shows; 0 = nothing yet
    // The still map that the frame's map was made from, before the moving casters went on it; 0 =
    // none (the frame's map was drawn whole, or never). A copy of a whole map costs a software
    // rasteriser's main thread about as much as drawing an army into it.
    uint64_t frameShadowStillKey = 0;
    // Per tile of the frame's map, the moving casters that reach it (0: none): this frame's, and
    // those its map holds from the last time.
    std::vector<uint64_t> shadowTileKeys = std::vector<uint64_t>(kShadowTiles * kShadowTiles, 0);
    std::vector<uint64_t> lastShadowTileKeys = std::vector<uint64_t>(kShadowTiles * kShadowTiles, 0);
    bool tileRestore = true;
    // The light's rectangle in its own view, kept while it still holds what the camera sees and is
    // not much larger than it needs to be: a camera that moves a little moves no shadow texel.
    struct ShadowFit {
        glm::vec3 center{0.0f};
        glm::vec3 light{0.0f};
        glm::vec2 lo{0.0f};
        glm::vec2 hi{0.0f};
        bool valid = false;
    };
    ShadowFit shadowFit;
    const MeshCache::Entry* casterMerged = nullptr;  // this frame's merged still casters, if any
    std::vector<Group> stillCasterGroups;
    std::vector<Group> movingCasterGroups;
    bool shadowsDrawn = false;
    // This frame's items, kept as members so their storage is reused from frame to frame.
    std::vector<Instance> opaque;
    std::vector<Instance> transparent;
    std::vector<Instance> casters;
    std::vector<Group> opaqueGroups;
    std::vector<Group> transparentGroups;
    std::vector<Group> casterGroups;
    std::vector<ParticleItem> halos;
    std::vector<float> instanceData;
    struct SortedParticle {
        const ParticleItem* item;
        float depth;
    };
    std::vector<SortedParticle> blendedParticles;
    std::vector<const ParticleItem*> additiveParticles;
    std::vector<float> particleData;
    std::vector<TextAtlas::Quad> textQuads;
    std::vector<TextVertex> textVertices;
    std::vector<UiVertex> uiVertices;
    // Opaque meshes drawn once each, merged: one draw call for all of them in each pass.
    // stillFrom: the main pass's batch, for the shadow pass's.
    void BatchSingles(std::vector<Instance>* list, MeshBatch* batch, const MeshBatch* stillFrom);
    MeshBatch opaqueBatch;
    MeshBatch casterBatch;
    std::vector<MeshBatch::Part> batchParts;
    std::vector<Instance> batchKept;
    std::vector<Instance> batchOffered;
    uint64_t batchUploads = 0;
    DrawItem batchItem;  // the merged mesh's placement and colour: none of its own
};

}  // namespace bf
