#include "app/render/GlRenderer.h"

#include <cmath>
#include <limits>
#include <set>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "app/Window.h"
#include "HiddenRendererSuite.h"
#include "platform/render/Projection.h"
#include "art/GameArt.h"
#include "platform/content/PrimitiveShapes.h"
#include "platform/content/ShapeRegistry.h"

namespace bf {
namespace {

class GlRendererTest : public HiddenRendererSuite {
protected:
    void SetUp() override
    {
        ASSERT_NE(renderer, nullptr);
        size = window->FramebufferSize();
        ASSERT_GT(size.x, 0);
    }

    struct Pixel {
        glm::vec3 rgb;
        float Brightness() const { return (rgb.x + rgb.y + rgb.z) / 3.0f; }
    };

    std::vector<uint8_t> Draw(const RenderFrame& frame)
    {
        renderer->Render(frame, size);
        std::vector<uint8_t> pixels = renderer->ReadPixels(size);
        window->SwapBuffers();
        return pixels;
    }
    // x, y in framebuffer pixels with the origin at the bottom left, as the engine counts them.
    Pixel At(const std::vector<uint8_t>& pixels, glm::vec2 p) const
    {
        const int x = std::clamp(static_cast<int>(p.x), 0, size.x - 1);
        const int y = std::clamp(static_cast<int>(p.y), 0, size.y - 1);
        const size_t i = (static_cast<size_t>(size.y - 1 - y) * size.x + x) * 4;  // rows come top first
        return {glm::vec3(pixels[i], pixels[i + 1], pixels[i + 2]) / 255.0f};
    }

    // The pixel where a world point shows; the point must be on screen.
    Pixel AtWorld(const std::vector<uint8_t>& pixels, const CameraParams& camera, glm::vec3 world) const
    {
        const glm::vec3 p = WorldToScreenPoint(camera, glm::vec2(size), world);
        EXPECT_TRUE(p.z > 0.0f && p.x >= 0.0f && p.y >= 0.0f && p.x < size.x && p.y < size.y)
            << "(" << world.x << ", " << world.y << ", " << world.z << ") is off screen";
        return At(pixels, glm::vec2(p));
    }

    static glm::quat LookRotation(glm::vec3 forward)
    {
        forward = glm::normalize(forward);
        const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), forward));
        return glm::quat_cast(glm::mat3(right, glm::cross(forward, right), forward));
    }

    // Two islands in the water, seen from behind the near one with the horizon in view.
    RenderFrame Fixture()
    {
        RenderFrame frame;
        frame.camera.position = {0.0f, 14.0f, -30.0f};
        frame.camera.rotation = LookRotation(glm::vec3(0.0f, -0.45f, 1.0f));
        frame.camera.fieldOfViewDegrees = 60.0f;
        frame.skyTopColor = {0.15f, 0.35f, 0.9f};
        frame.skyHorizonColor = {0.75f, 0.85f, 1.0f};
        frame.lightDirection = {0.3f, -1.0f, 0.6f};  // from behind the camera: no sun glare in view
        frame.water.enabled = true;
        frame.water.height = -0.5f;
        frame.water.color = {0.05f, 0.55f, 0.6f, 1.0f};
        frame.items.push_back({islandNear.get(), glm::translate(glm::mat4(1.0f), islandNearAt), glm::vec4(1.0f)});
        frame.items.push_back({islandFar.get(), glm::translate(glm::mat4(1.0f), islandFarAt), glm::vec4(1.0f)});
        frame.items.push_back({box.get(), glm::translate(glm::mat4(1.0f), boxAt), glm::vec4(0.9f, 0.1f, 0.1f, 1.0f)});
        UiText label;
        label.text = "Level 1";
        label.position = textAt;
        label.fontSize = 40.0f;
        label.color = glm::vec4(1.0f);
        frame.texts.push_back(label);
        return frame;
    }

    std::shared_ptr<Mesh> Shape(const std::string& name, const nlohmann::json& params)
    {
        // The renderer draws the game's shapes too (islands, a fireball).
        RegisterPrimitiveShapes();
        RegisterGameArt();
        auto mesh = ShapeRegistry::Make(name, params);
        EXPECT_TRUE(mesh) << mesh.ErrorText();
        return mesh ? *mesh : nullptr;
    }

    // A grey box 2 units over a grey plane, the light straight down, seen from above and behind. The
    // meshes live as long as the test.
    RenderFrame OverheadFrame(float boxOpacity)
    {
        RenderFrame frame;
        frame.camera.position = {0.0f, 10.0f, -6.0f};
        frame.camera.rotation = LookRotation(glm::vec3(0.0f, -10.0f, 6.0f));
        frame.lightDirection = {0.0f, -1.0f, 0.0f};
        overheadPlane = Shape("plane", {{"size", 20}});
        overheadBox = Shape("box", {{"size", 1}});
        frame.items.push_back({overheadPlane.get(), glm::mat4(1.0f), glm::vec4(0.8f, 0.8f, 0.8f, 1.0f)});
        frame.items.push_back({overheadBox.get(), glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 2.0f, 0.0f)),
                               glm::vec4(0.8f, 0.8f, 0.8f, boxOpacity)});
        return frame;
    }
    std::shared_ptr<Mesh> overheadPlane;
    std::shared_ptr<Mesh> overheadBox;

    glm::ivec2 size{0};
    std::shared_ptr<Mesh> islandNear = Shape("island", {{"radius", 6}, {"seed", 1}});
    std::shared_ptr<Mesh> islandFar = Shape("island", {{"radius", 6}, {"seed", 2}});
    std::shared_ptr<Mesh> box = Shape("box", {{"size", 2}});
    const glm::vec3 islandNearAt{-3.0f, 0.0f, -6.0f};
    const glm::vec3 islandFarAt{3.0f, 0.0f, 16.0f};
    const glm::vec3 boxAt{-6.0f, 1.0f, -9.0f};
    glm::vec2 textAt{135.0f, 440.0f};
};


TEST_F(GlRendererTest, FixtureShowsSkyWaterIslandsBoxAndText)
{
    RenderFrame frame = Fixture();
    const std::vector<uint8_t> pixels = Draw(frame);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(size.x) * size.y * 4);

    // Not blank: many distinct colours.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < pixels.size(); i += 4 * 7) {
        colours.insert(pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16);
    }
    EXPECT_GT(colours.size(), 50u);

    // Sky at the top: on the line between the horizon and zenith colours, nearer the zenith.
    const glm::vec2 top(size.x * 0.1f, size.y - 2.0f);
    const glm::vec3 sky = At(pixels, top).rgb;
    const glm::vec3 along = frame.skyTopColor - frame.skyHorizonColor;
    const float t = glm::dot(sky - frame.skyHorizonColor, along) / glm::dot(along, along);
    EXPECT_GT(t, 0.2f) << "top pixel " << sky.x << " " << sky.y << " " << sky.z;
    EXPECT_LT(t, 1.05f);
    EXPECT_LT(glm::length(sky - (frame.skyHorizonColor + along * t)), 0.08f);

    // Islands where the projection says their centres are: grass is green.
    for (glm::vec3 center : {islandNearAt, islandFarAt}) {
        const glm::vec3 screen = WorldToScreenPoint(frame.camera, glm::vec2(size), center + glm::vec3(0.0f, 0.0f, 1.5f));
        ASSERT_GT(screen.z, 0.0f);
        const glm::vec3 c = At(pixels, glm::vec2(screen)).rgb;
        EXPECT_GT(c.y, c.x + 0.15f) << "island at " << center.z << ": " << c.x << " " << c.y << " " << c.z;
        EXPECT_GT(c.y, c.z + 0.15f) << "island at " << center.z;
    }

    // The red box on the near island.
    const glm::vec3 boxScreen = WorldToScreenPoint(frame.camera, glm::vec2(size), boxAt);
    const glm::vec3 red = At(pixels, glm::vec2(boxScreen)).rgb;
    EXPECT_GT(red.x, red.y + 0.25f);
    EXPECT_GT(red.x, red.z + 0.25f);

    // The text: white pixels in its box that are not there without it.
    frame.texts.clear();
    const std::vector<uint8_t> without = Draw(frame);
    int whiteWith = 0, whiteWithout = 0;
    for (int y = -12; y <= 12; ++y) {
        for (int x = -60; x <= 60; ++x) {
            const glm::vec2 p = textAt + glm::vec2(x, y);
            whiteWith += At(pixels, p).Brightness() > 0.97f;
            whiteWithout += At(without, p).Brightness() > 0.97f;
        }
    }
    EXPECT_GT(whiteWith, 150);
    EXPECT_LT(whiteWithout, 10);
}

TEST_F(GlRendererTest, WaterTakesItsColourAtTheBottomEdge)
{
    // Near the camera the water shows mostly its own colour: swapping that colour swaps the pixel's.
    RenderFrame frame = Fixture();
    frame.items.clear();
    frame.texts.clear();
    const glm::vec2 bottom(size.x * 0.5f, 3.0f);
    frame.water.color = {0.1f, 0.7f, 0.3f, 1.0f};
    const glm::vec3 green = At(Draw(frame), bottom).rgb;
    frame.water.color = {0.75f, 0.1f, 0.6f, 1.0f};
    const glm::vec3 magenta = At(Draw(frame), bottom).rgb;
    EXPECT_GT(green.y, green.x + 0.15f) << green.x << " " << green.y << " " << green.z;
    EXPECT_GT(magenta.x, magenta.y + 0.15f) << magenta.x << " " << magenta.y << " " << magenta.z;
    EXPECT_GT(magenta.z, magenta.y + 0.1f);
}

TEST_F(GlRendererTest, MeshWithoutNormalsIsLitFlatPerFace)
{
    // A cube with its normals removed, seen from above at an angle, lit from straight above: the top
    // face must come out brighter than the front face, and each face evenly lit.
    RenderFrame frame;
    frame.camera.position = {0.0f, 4.0f, -4.0f};
    frame.camera.rotation = LookRotation(glm::vec3(0.0f, -1.0f, 1.0f));
    frame.lightDirection = {0.0f, -1.0f, 0.0f};
    frame.shadows = false;
    auto cube = Shape("box", {{"size", 2}});
    cube->normals.clear();
    cube->MarkChanged();
    frame.items.push_back({cube.get(), glm::mat4(1.0f), glm::vec4(0.8f, 0.8f, 0.8f, 1.0f)});
    const std::vector<uint8_t> pixels = Draw(frame);
    auto pixelOf = [&](glm::vec3 world) { return AtWorld(pixels, frame.camera, world); };
    const Pixel topA = pixelOf({-0.5f, 1.0f, 0.0f}), topB = pixelOf({0.5f, 1.0f, 0.5f});
    const Pixel frontA = pixelOf({-0.5f, 0.3f, -1.0f}), frontB = pixelOf({0.5f, -0.5f, -1.0f});
    EXPECT_GT(topA.Brightness(), frontA.Brightness() + 0.1f);
    EXPECT_NEAR(topA.Brightness(), topB.Brightness(), 0.03f);
    EXPECT_NEAR(frontA.Brightness(), frontB.Brightness(), 0.03f);
}

TEST_F(GlRendererTest, ShadowFallsUnderACasterAndNotOnLitFaces)
{
    // A box over a plane, the light straight down: the plane under the box is dark, the rest of
    // the plane and the box's top evenly lit (no shadow acne), from the light's side only.
    RenderFrame frame = OverheadFrame(1.0f);
    auto brightness = [&](const std::vector<uint8_t>& pixels, glm::vec3 world) {
        return AtWorld(pixels, frame.camera, world).Brightness();
    };
    const std::vector<uint8_t> pixels = Draw(frame);
    const float under = brightness(pixels, {0.0f, 0.0f, 0.0f});
    const float litA = brightness(pixels, {2.0f, 0.0f, 1.0f});
    const float litB = brightness(pixels, {-2.0f, 0.0f, 2.0f});
    EXPECT_LT(under, litA - 0.1f);
    EXPECT_NEAR(litA, litB, 0.03f);
    EXPECT_LT(litA, 0.98f) << "a light grey in full sun is not burnt out to white";
    const float topA = brightness(pixels, {-0.3f, 2.5f, -0.3f});
    const float topB = brightness(pixels, {0.3f, 2.5f, 0.3f});
    EXPECT_NEAR(topA, topB, 0.03f);
    EXPECT_GT(topA, under + 0.1f);

    frame.shadows = false;
    EXPECT_NEAR(brightness(Draw(frame), {0.0f, 0.0f, 0.0f}), litA, 0.03f) << "without shadows it is lit like the rest";

    // The same picture twice is drawn from the kept shadow map; moving the caster redraws it.
    frame.shadows = true;
    Draw(frame);
    Draw(frame);
    EXPECT_TRUE(renderer->LastStats().shadowReused);
    frame.items[1].model = glm::translate(glm::mat4(1.0f), glm::vec3(1.5f, 2.0f, 0.0f));
    const std::vector<uint8_t> moved = Draw(frame);
    EXPECT_FALSE(renderer->LastStats().shadowReused);
    EXPECT_NEAR(brightness(moved, {0.0f, 0.0f, 0.0f}), litA, 0.03f);
    EXPECT_LT(brightness(moved, {1.5f, 0.0f, 0.0f}), litA - 0.1f);
}

TEST_F(GlRendererTest, TheShadowMapIsKeptUntilACasterMovesEnoughToShow)
{
    // The plane stands still and is merged with the still casters; the box moves on every frame, so it
    // stays out of them.
    RenderFrame frame = OverheadFrame(1.0f);
    auto boxAt = [&](glm::vec3 p) { frame.items[1].model = glm::translate(glm::mat4(1.0f), p); };
    auto brightness = [&](const std::vector<uint8_t>& pixels, glm::vec3 world) {
        return AtWorld(pixels, frame.camera, world).Brightness();
    };
    const GlRenderer::Stats& stats = renderer->LastStats();
    const float litA = brightness(Draw(frame), {2.0f, 0.0f, 1.0f});
    const float texel = stats.shadowTexelWorld;
    ASSERT_GT(texel, 0.0f);
    // On a whole step of the key (half a texel), so that a tenth of a texel either way stays in it.
    const float step = 0.5f * texel;
    const glm::vec3 start(std::round(-1.0f / step) * step, 2.0f, 0.0f);
    for (glm::vec3 p : {glm::vec3(-2.0f, 2.0f, 0.0f), start}) {
        boxAt(p);
        Draw(frame);
    }
    ASSERT_FALSE(stats.shadowReused);

    struct Step {
        const char* what;
        glm::vec3 box;
        glm::vec3 cameraShift;
        bool reused;
    };
    const glm::vec3 camera = frame.camera.position;
    const glm::vec3 shift(0.05f, 0.0f, 0.02f);
    const glm::vec3 tenth(0.1f * texel, 0.0f, 0.0f);
    const std::vector<Step> steps = {
        {"the box moves by a tenth of a texel", start + tenth, {}, true},
        {"and back the other way", start - tenth, {}, true},
        {"the camera moves a little", start + tenth, shift, true},
        {"the box moves by two texels", start + 20.0f * tenth, shift, false},
        {"the box moves by a metre", glm::vec3(0.5f, 2.0f, 0.0f), shift, false},
        {"and on", glm::vec3(1.5f, 2.0f, 0.0f), shift, false},
    };
    std::vector<uint8_t> pixels;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        boxAt(s.box);
        frame.camera.position = camera + s.cameraShift;
        pixels = Draw(frame);
        EXPECT_EQ(stats.shadowReused, s.reused);
        EXPECT_FALSE(stats.stillShadowRedrawn) << "the plane's map is copied, not drawn again";
    }
    EXPECT_NEAR(brightness(pixels, {-1.0f, 0.0f, 0.0f}), litA, 0.03f) << "no shadow left where the box was";
    EXPECT_LT(brightness(pixels, {1.5f, 0.0f, 0.0f}), litA - 0.1f) << "the shadow went with the box";
    EXPECT_NEAR(brightness(pixels, {-2.0f, 0.0f, 2.0f}), litA, 0.03f) << "the copied plane's depths shadow nothing";
}

TEST_F(GlRendererTest, PuttingBackOnlyTheShadowTilesWhoseCastersChangedChangesNoPixel)
{
    // The plane is a still caster; the boxes share a mesh, so they are drawn as moving casters even
    // when they stand still. Each step moves some of them the way a battle does; the same steps with
    // the whole still map copied into every frame's must give the same pictures, to the bit.
    RenderFrame frame = OverheadFrame(1.0f);
    frame.items.pop_back();
    auto at = [](glm::vec3 p, float turn = 0.0f, float scale = 1.0f) {
        return glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), p), turn, glm::vec3(0, 1, 0)), glm::vec3(scale));
    };
    const glm::vec4 grey(0.8f, 0.8f, 0.8f, 1.0f);
    for (int i = 0; i < 5; ++i) {
        frame.items.push_back({overheadBox.get(), at(glm::vec3(-3.0f + 1.5f * i, 1.0f, 1.0f)), grey});
    }
    struct Step {
        const char* what;
        std::vector<std::pair<int, glm::mat4>> moves;  // which box, its new placement
    };
    const std::vector<Step> steps = {
        {"all stand", {}},
        {"one walks a little", {{1, at({-1.4f, 1.0f, 1.1f})}}},
        {"it walks on, another turns", {{1, at({-1.3f, 1.0f, 1.3f})}, {3, at({1.5f, 1.0f, 1.0f}, 0.3f)}}},
        {"one jumps across the field", {{2, at({2.5f, 1.0f, -2.0f})}}},
        {"one grows threefold", {{4, at({3.0f, 1.0f, 1.0f}, 0.0f, 3.0f)}}},
        {"one walks off the map's edge", {{0, at({-40.0f, 1.0f, 1.0f})}}},
        {"and comes back, up in the air", {{0, at({-1.3f, 2.0f, 1.3f})}}},
        {"a tiny step, less than a texel", {{3, at({1.5f + 1e-3f, 1.0f, 1.0f}, 0.3f)}}},
        {"all stand again", {}},
    };
    auto play = [&](bool tiles) {
        renderer->SetShadowTileRestore(tiles);
        RenderFrame f = frame;
        Draw(f);  // what stands still is merged from its second frame on, which may move a colour by 1/255
        Draw(f);
        std::vector<std::vector<uint8_t>> pictures;
        int fewer = 0;
        for (const Step& s : steps) {
            for (const auto& [index, model] : s.moves) {
                f.items[static_cast<size_t>(index) + 1].model = model;  // the plane comes first
            }
            pictures.push_back(Draw(f));
            const GlRenderer::Stats& stats = renderer->LastStats();
            if (tiles && !stats.shadowReused) {
                fewer += stats.shadowTilesCopied < GlRenderer::kShadowTiles * GlRenderer::kShadowTiles;
            }
        }
        renderer->SetShadowTileRestore(true);
        if (tiles) {
            EXPECT_GT(fewer, 5) << "the steps must copy parts of the map, or they test nothing";
        }
        return pictures;
    };
    const auto parts = play(true);
    const auto wholes = play(false);
    ASSERT_EQ(parts.size(), wholes.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(steps[i].what);
        size_t differ = 0;
        for (size_t k = 0; k < parts[i].size(); ++k) {
            differ += parts[i][k] != wholes[i][k];
        }
        EXPECT_EQ(differ, 0u) << "bytes that differ from the picture drawn with whole copies";
    }
    // And there are shadows to tell apart: under the box that came back.
    const float lit = AtWorld(parts.back(), frame.camera, {-2.0f, 0.0f, -1.0f}).Brightness();
    EXPECT_LT(AtWorld(parts.back(), frame.camera, {-1.3f, 0.0f, 1.3f}).Brightness(), lit - 0.1f);
}

TEST_F(GlRendererTest, TheSkyIsLeftOutOnlyWhereTheWaterHidesItAndNoPixelChanges)
{
    struct Case {
        const char* what;
        glm::vec3 position;
        glm::vec3 forward;
        float farClip;
        bool water;
        bool skyDrawn;
    };
    const std::vector<Case> cases = {
        {"looking down on the sea", {0.0f, 30.0f, -10.0f}, {0.0f, -1.0f, 0.5f}, 1000.0f, true, false},
        {"the horizon in view", {0.0f, 14.0f, -30.0f}, {0.0f, -0.45f, 1.0f}, 1000.0f, true, true},
        {"looking down, no water", {0.0f, 30.0f, -10.0f}, {0.0f, -1.0f, 0.5f}, 1000.0f, false, true},
        {"the far plane before the water", {0.0f, 60.0f, -10.0f}, {0.0f, -1.0f, 0.5f}, 40.0f, true, true},
        {"under the water", {0.0f, -3.0f, -10.0f}, {0.0f, -1.0f, 0.5f}, 1000.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderFrame frame = Fixture();
        frame.camera.position = c.position;
        frame.camera.rotation = LookRotation(c.forward);
        frame.camera.farClip = c.farClip;
        frame.water.enabled = c.water;
        renderer->SetSkyCulling(false);
        Draw(frame);  // what stands still is merged from its second frame on, which may move a colour by 1/255
        Draw(frame);
        const std::vector<uint8_t> everything = Draw(frame);
        EXPECT_TRUE(renderer->LastStats().skyDrawn);
        renderer->SetSkyCulling(true);
        const std::vector<uint8_t> culled = Draw(frame);
        EXPECT_EQ(renderer->LastStats().skyDrawn, c.skyDrawn);
        EXPECT_TRUE(everything == culled) << "leaving the sky out changed the picture";
    }
}

TEST_F(GlRendererTest, TranslucentThingsBlendAndCastNoShadow)
{
    RenderFrame frame = OverheadFrame(0.4f);
    auto blob = Shape("shadowBlob", {{"radius", 1.0}, {"opacity", 0.6}, {"offset", {0, 0.02, 0}}});
    frame.items.push_back({blob.get(), glm::translate(glm::mat4(1.0f), glm::vec3(-1.5f, 0.0f, 2.0f)), glm::vec4(1.0f)});
    const std::vector<uint8_t> pixels = Draw(frame);
    auto brightness = [&](glm::vec3 world) { return AtWorld(pixels, frame.camera, world).Brightness(); };
    const float lit = brightness({2.0f, 0.0f, 1.0f});
    EXPECT_NEAR(brightness({0.0f, 0.0f, 0.0f}), lit, 0.03f) << "a see-through box casts no shadow";
    EXPECT_LT(brightness({-1.5f, 0.0f, 2.0f}), lit - 0.2f) << "the blob darkens the ground at its centre";
    EXPECT_GT(brightness({-0.8f, 0.0f, 2.0f}), brightness({-1.5f, 0.0f, 2.0f}) + 0.05f) << "and fades outwards";
    EXPECT_NEAR(brightness({-0.3f, 0.0f, 2.0f}), lit, 0.03f);
}

TEST_F(GlRendererTest, MirroredObjectsShowTheirOutside)
{
    // A box scaled by -1 on x is the same box; if its winding were not turned round with it, the
    // outside would be culled and the inside shown instead.
    RenderFrame frame;
    frame.camera.position = {2.0f, 3.0f, -4.0f};
    frame.camera.rotation = LookRotation(glm::vec3(-2.0f, -3.0f, 4.0f));
    frame.shadows = false;
    auto cube = Shape("box", {{"size", 2}});
    frame.items.push_back({cube.get(), glm::mat4(1.0f), glm::vec4(0.7f, 0.5f, 0.3f, 1.0f)});
    const std::vector<uint8_t> plain = Draw(frame);
    frame.items[0].model = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
    const std::vector<uint8_t> mirrored = Draw(frame);
    for (glm::vec3 p : {glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.2f, 0.0f, -1.0f), glm::vec3(1.0f, 0.2f, 0.2f)}) {
        EXPECT_NEAR(AtWorld(plain, frame.camera, p).Brightness(), AtWorld(mirrored, frame.camera, p).Brightness(), 0.03f)
            << "face through (" << p.x << ", " << p.y << ", " << p.z << ")";
    }
}

TEST_F(GlRendererTest, ReadPixelsPutsTheTopRowFirst)
{
    RenderFrame frame;
    UiImage marker;
    marker.position = {0.0f, static_cast<float>(size.y)};
    marker.pivot = {0.0f, 1.0f};
    marker.size = {20.0f, 20.0f};
    marker.color = {1.0f, 0.0f, 0.0f, 1.0f};
    frame.images.push_back(marker);
    const std::vector<uint8_t> pixels = Draw(frame);
    EXPECT_GT(pixels[(2 * size.x + 2) * 4], 240);  // row 2 from the top, column 2: red
    EXPECT_LT(pixels[(2 * size.x + 2) * 4 + 1], 15);
    const size_t bottomLeft = (static_cast<size_t>(size.y - 3) * size.x + 2) * 4;
    EXPECT_LT(pixels[bottomLeft], 240) << "the marker must not appear at the bottom";
    for (size_t i = 3; i < pixels.size(); i += 4 * 97) {
        ASSERT_EQ(pixels[i], 255) << "screenshots are opaque";
    }
}

TEST_F(GlRendererTest, ImagesAndTextsOfAnyOrderAreAllDrawnTextOnTopOnATie)
{
    struct Case {
        const char* name;
        int32_t imageOrder, textOrder;
        bool withImage;
    };
    const int32_t last = std::numeric_limits<int32_t>::max();
    for (const Case& c : {Case{"tie", 3, 3, true}, Case{"both last", last, last, true},
                          Case{"text alone, last", 0, last, false}, Case{"text below", 4, 2, true}}) {
        SCOPED_TRACE(c.name);
        RenderFrame frame;
        const glm::vec2 centre(size.x * 0.5f, size.y * 0.5f);
        if (c.withImage) {
            UiImage panel;
            panel.position = centre;
            panel.size = {220.0f, 90.0f};
            panel.color = {1.0f, 0.0f, 0.0f, 1.0f};
            panel.order = c.imageOrder;
            frame.images.push_back(panel);
        }
        UiText label;
        label.text = "MMMM";
        label.position = centre;
        label.fontSize = 60.0f;
        label.color = {1.0f, 1.0f, 1.0f, 1.0f};
        label.order = c.textOrder;
        frame.texts.push_back(label);
        const std::vector<uint8_t> pixels = Draw(frame);  // returns: a tie once held the pass forever
        int white = 0;
        int red = 0;
        for (int y = -40; y <= 40; y += 2) {
            for (int x = -100; x <= 100; x += 2) {
                const glm::vec3 rgb = At(pixels, centre + glm::vec2(x, y)).rgb;
                white += rgb.x > 0.9f && rgb.y > 0.9f && rgb.z > 0.9f;
                red += rgb.x > 0.9f && rgb.y < 0.1f && rgb.z < 0.1f;
            }
        }
        const bool textOnTop = c.textOrder >= c.imageOrder || !c.withImage;
        EXPECT_EQ(white > 50, textOnTop) << white << " white samples";
        EXPECT_EQ(red > 50, c.withImage) << red << " red samples";
    }
}

TEST_F(GlRendererTest, FillAmountShowsOnlyTheLeftPart)
{
    RenderFrame frame;
    UiImage bar;
    bar.position = {size.x * 0.5f, size.y * 0.5f};
    bar.size = {200.0f, 30.0f};
    bar.color = {0.0f, 1.0f, 0.0f, 1.0f};
    bar.fillAmount = 0.25f;
    frame.images.push_back(bar);
    const std::vector<uint8_t> pixels = Draw(frame);
    const float left = size.x * 0.5f - 100.0f;
    EXPECT_GT(At(pixels, {left + 20.0f, size.y * 0.5f}).rgb.y, 0.9f);
    EXPECT_LT(At(pixels, {left + 80.0f, size.y * 0.5f}).rgb.y, 0.9f);
}

TEST_F(GlRendererTest, MeshesAreUploadedOnceReuploadedOnChangeAndEvicted)
{
    RenderFrame frame = Fixture();
    // The renderer serves the whole suite: whatever the tests before this one left in its cache goes
    // first, so that the counts below are this frame's alone, in whatever order the tests run.
    for (uint64_t i = 0; i <= GlRenderer::kEvictAfterFrames; ++i) {
        Draw(frame);
    }
    // Meshes drawn once each are merged into one, which goes up again whenever what it holds changes:
    // counted apart from the scene's own meshes.
    const auto sceneUploads = [&] { return renderer->LastStats().meshUploads - renderer->LastStats().batchUploads; };
    const uint64_t uploads = sceneUploads();
    const uint64_t batches = renderer->LastStats().batchUploads;
    Draw(frame);
    EXPECT_EQ(sceneUploads(), uploads) << "unchanged meshes stay on the GPU";
    EXPECT_EQ(renderer->LastStats().batchUploads, batches) << "and so does their merged mesh";

    box->vertices[0].y += 0.1f;
    box->MarkChanged();
    Draw(frame);
    EXPECT_EQ(sceneUploads(), uploads + 1);

    // The same mesh drawn twice in one frame is one mesh on the GPU. (Drawn for a while, so that the
    // merged mesh of the meshes drawn once has settled and its old copy has gone.)
    frame.items.push_back(frame.items.back());
    for (uint64_t i = 0; i <= GlRenderer::kEvictAfterFrames; ++i) {
        Draw(frame);
    }
    const size_t cached = renderer->LastStats().cachedMeshes;
    frame.items.pop_back();
    frame.items.pop_back();  // the box is gone from the scene
    for (uint64_t i = 0; i <= GlRenderer::kEvictAfterFrames; ++i) {
        Draw(frame);
    }
    EXPECT_EQ(renderer->LastStats().cachedMeshes, cached - 1);
}

// Equal meshes built apart (one shape with the same parameters on many objects) share one copy on the
// GPU and draw as instances of it; a mesh that then changes gets its own copy again.
TEST_F(GlRendererTest, EqualMeshesBuiltApartShareOneCopy)
{
    const auto drawFor = [&](const std::vector<std::shared_ptr<Mesh>>& meshes) {
        RenderFrame frame = OverheadFrame(0.4f);
        for (size_t i = 0; i < meshes.size(); ++i) {
            frame.items.push_back({meshes[i].get(), glm::translate(glm::mat4(1.0f), glm::vec3(float(i) - 1.5f, 0.5f, 0.0f)),
                                   glm::vec4(0.8f, 0.3f, 0.2f, 1.0f)});
        }
        for (uint64_t i = 0; i <= GlRenderer::kEvictAfterFrames; ++i) {
            Draw(frame);
        }
        return renderer->LastStats();
    };
    const std::shared_ptr<Mesh> one = Shape("box", {{"size", 1}});
    const GlRenderer::Stats shared = drawFor({one, one, one, one});
    std::vector<std::shared_ptr<Mesh>> apart;
    for (int i = 0; i < 4; ++i) {
        apart.push_back(Shape("box", {{"size", 1}}));
    }
    const GlRenderer::Stats built = drawFor(apart);
    EXPECT_EQ(built.cachedMeshes, shared.cachedMeshes) << "four equal boxes are one mesh on the GPU";
    EXPECT_EQ(built.drawCalls, shared.drawCalls) << "drawn as instances of it, as one mesh's four copies are";

    apart[2]->vertices[0].y += 0.2f;
    apart[2]->MarkChanged();
    const GlRenderer::Stats changed = drawFor(apart);
    EXPECT_GT(changed.cachedMeshes, built.cachedMeshes) << "the changed box has a copy of its own";
}

TEST_F(GlRendererTest, MalformedInputIsSkippedNotCrashed)
{
    RenderFrame frame = Fixture();
    Mesh broken;
    broken.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {std::nanf(""), 0, 0}};
    broken.triangles = {0, 2, 1, 0, 7, 1, -1, 0, 1, 0, 3, 1, 0, 1};  // out of range, negative, NaN, ragged
    broken.colors = {glm::vec4(1.0f)};                              // wrong count: ignored
    broken.MarkChanged();
    Mesh empty;
    DrawItem nan{box.get(), glm::mat4(std::numeric_limits<float>::quiet_NaN()), glm::vec4(1.0f)};
    DrawItem flattened{box.get(), glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 0.0f, 1.0f)), glm::vec4(1.0f)};
    DrawItem mirrored{box.get(), glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)), glm::vec4(1.0f)};
    frame.items.push_back({&broken, glm::mat4(1.0f), glm::vec4(1.0f)});
    frame.items.push_back({&empty, glm::mat4(1.0f), glm::vec4(1.0f)});
    frame.items.push_back({nullptr, glm::mat4(1.0f), glm::vec4(1.0f)});
    frame.items.push_back(nan);
    frame.items.push_back(flattened);
    frame.items.push_back(mirrored);
    ParticleItem badParticle;
    badParticle.position = glm::vec3(std::numeric_limits<float>::infinity());
    frame.particles.push_back(badParticle);
    UiText badText;
    badText.text = "\xff\xfe broken \xe2\x82";  // invalid UTF-8
    frame.texts.push_back(badText);
    frame.lightDirection = glm::vec3(0.0f);
    const std::vector<uint8_t> pixels = Draw(frame);
    EXPECT_EQ(pixels.size(), static_cast<size_t>(size.x) * size.y * 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    renderer->Render(frame, {0, 0});  // a minimised window draws nothing and survives
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlRendererTest, GlowingItemsGetAHalo)
{
    RenderFrame frame;
    frame.camera.position = {0.0f, 0.0f, -6.0f};
    frame.skyTopColor = frame.skyHorizonColor = {0.05f, 0.05f, 0.1f};  // a night sky shows the halo
    frame.shadows = false;
    auto ball = Shape("fireball", {{"radius", 0.3}});
    frame.items.push_back({ball.get(), glm::mat4(1.0f), glm::vec4(1.0f, 0.5f, 0.1f, 1.0f)});
    const glm::vec2 center = glm::vec2(WorldToScreenPoint(frame.camera, glm::vec2(size), glm::vec3(0.0f)));
    const glm::vec2 beside = glm::vec2(WorldToScreenPoint(frame.camera, glm::vec2(size), glm::vec3(0.38f, 0.0f, 0.0f)));
    const glm::vec3 plain = At(Draw(frame), beside).rgb;
    frame.items[0].glow = 2.0f;
    const std::vector<uint8_t> glowing = Draw(frame);
    const glm::vec3 halo = At(glowing, beside).rgb;
    EXPECT_GT(halo.x, plain.x + 0.05f) << "the halo reaches past the ball, in the ball's colour";
    EXPECT_GT(halo.x, halo.z + 0.05f);
    const glm::vec3 core = At(glowing, center).rgb;
    EXPECT_GT(core.x, 0.95f);
    EXPECT_LT(core.z, 0.5f) << "a glowing orange ball stays orange rather than burning out to white";
}

TEST_F(GlRendererTest, AFontReadOnAnotherThreadBeforeTheContextServesInit)
{
    // As the window's start does it: the font read on a thread of its own, Init later on this one.
    RenderFrame frame = Fixture();
    UiImage panel;
    panel.position = {size.x * 0.5f, size.y * 0.3f};
    panel.size = {160.0f, 60.0f};
    panel.color = {0.9f, 0.6f, 0.2f, 1.0f};
    panel.sprite = "button";
    panel.cornerRadius = 12.0f;
    panel.order = -1;  // under the fixture's label
    frame.images.push_back(panel);
    const std::vector<uint8_t> usual = Draw(frame);

    GlRenderer early;
    Result<void> font;
    std::thread([&] { font = early.LoadFont(); }).join();
    ASSERT_TRUE(font) << font.ErrorText();
    EXPECT_EQ(early.MeasureText("Level 1", 20.0f), renderer->MeasureText("Level 1", 20.0f));
    const Result<void> started = early.Init();
    ASSERT_TRUE(started) << started.ErrorText();
    early.Render(frame, size);
    const std::vector<uint8_t> pixels = early.ReadPixels(size);
    window->SwapBuffers();
    EXPECT_TRUE(pixels == usual) << "the same frame, text and panel included, draws the same pixels";
}

TEST_F(GlRendererTest, MeasuredTextGrowsWithSizeAndLines)
{
    const glm::vec2 one = renderer->MeasureText("Level 1", 20.0f);
    const glm::vec2 two = renderer->MeasureText("Level 1", 40.0f);
    EXPECT_GT(one.x, 20.0f);
    EXPECT_NEAR(two.x, one.x * 2.0f, 1.0f);
    EXPECT_GT(renderer->MeasureText("a\nb", 20.0f).y, one.y * 1.8f);
    EXPECT_EQ(renderer->MeasureText("", 20.0f).x, 0.0f);
}

}  // namespace
}  // namespace bf
