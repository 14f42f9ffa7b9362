// A steady frame of the renderer allocates nothing: its lists, strings and buffers are kept from
// frame to frame. Counted with a replacement of the global operator new, on this thread only, for
// the calls under test; the GL driver's own allocations (malloc, other threads) are not ours to count.
#include <cstdlib>
#include <new>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "app/SceneRenderer.h"
#include "app/Window.h"
#include "HiddenRendererSuite.h"
#include "app/render/GlRenderer.h"
#include "art/GameArt.h"
#include "flow/GameComponents.h"
#include "platform/content/PrimitiveShapes.h"
#include "platform/content/ShapeRegistry.h"
#include "platform/log/Log.h"
#include "platform/storage/Settings.h"
#include "session/GameSession.h"
#include "support/Fixtures.h"

namespace {
thread_local bool counting = false;
thread_local size_t allocations = 0;
}  // namespace

// The replacements pair malloc with free by design; GCC sees the replaced operator new inlined into
// callers and takes the free in the replaced delete for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size)
{
    if (counting) {
        ++allocations;
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace bf {
namespace {

// The allocations made by `call`, on this thread.
template <class F>
size_t AllocationsOf(F&& call)
{
    allocations = 0;
    counting = true;
    call();
    counting = false;
    return allocations;
}

class FrameAllocation : public HiddenRendererSuite {};

TEST_F(FrameAllocation, ASteadyFrameOfEveryKindOfThingAllocatesNothing)
{
    RegisterPrimitiveShapes();
    RegisterGameArt();
    auto make = [](const std::string& name, const nlohmann::json& params) {
        auto mesh = ShapeRegistry::Make(name, params);
        EXPECT_TRUE(mesh) << mesh.ErrorText();
        return mesh ? *mesh : nullptr;
    };
    const auto island = make("island", {{"radius", 6}, {"seed", 1}});
    const auto box = make("box", {{"size", 1}});
    const auto plane = make("plane", {{"size", 6}});
    RenderFrame frame;
    frame.camera.position = {0.0f, 14.0f, -30.0f};
    frame.camera.rotation = glm::quat(glm::vec3(glm::radians(25.0f), 0.0f, 0.0f));
    frame.water.enabled = true;
    frame.water.height = -0.5f;
    const glm::mat4 one(1.0f);
    frame.items.push_back({island.get(), one, glm::vec4(1.0f)});                 // merged: stands still
    frame.items.push_back({plane.get(), glm::translate(one, {0, 0.1f, 0}), {0.5f, 0.8f, 1.0f, 0.5f}, 0.0f, false});
    for (int i = 0; i < 12; ++i) {                                              // instanced, moving
        frame.items.push_back({box.get(), one, glm::vec4(0.8f, 0.2f, 0.2f, 1.0f), i == 0 ? 1.5f : 0.0f});
    }
    for (int i = 0; i < 20; ++i) {
        frame.particles.push_back({glm::vec3(i * 0.3f, 2.0f, 0.0f), 0.4f, glm::vec4(1.0f, 0.6f, 0.2f, 0.7f), i % 2 == 0});
    }
    WorldText label;
    label.text = "12";
    label.model = glm::translate(one, {0.0f, 3.0f, 0.0f});
    label.outlineWidth = 0.05f;
    frame.worldTexts.push_back(label);
    for (int i = 0; i < 6; ++i) {
        UiImage image;
        image.position = {40.0f + 30.0f * i, 400.0f};
        image.size = {60.0f, 30.0f};
        image.sprite = i % 2 ? "button" : "panel";
        image.order = 2 * i;
        frame.images.push_back(image);
        UiText text;
        text.text = i % 2 ? "Level 12 of the long campaign" : "10";
        text.position = image.position;
        text.outlineWidth = 2.0f;
        text.order = 2 * i + 1;
        frame.texts.push_back(text);
    }
    const glm::ivec2 size = window->FramebufferSize();
    auto draw = [&](int n) {
        for (size_t i = 2; i < frame.items.size(); ++i) {
            frame.items[i].model = glm::translate(one, glm::vec3(float(i) - 6.0f, 1.0f, 0.3f * float(n)));
        }
        frame.time = 0.016f * float(n);
        const size_t count = AllocationsOf([&] { renderer->Render(frame, size); });
        window->SwapBuffers();
        return count;
    };
    for (int n = 0; n < 5; ++n) {
        draw(n);  // the first frames upload, merge and size the kept lists
    }
    for (int n = 5; n < 35; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(draw(n), 0u);
        ASSERT_FALSE(renderer->LastStats().shadowReused) << "the shadow pass ran, as the boxes moved";
    }
}

TEST_F(FrameAllocation, DescribingASteadyGameFrameAllocatesNothing)
{
    // The game at its start: islands, towers, the HUD, the tutorial's hand, the water.
    ResetGameStatics();
    Log::SetEchoToStderr(false);
    fixture::TempDir data;
    {
        GameSession session;
        SessionOptions s;
        s.contentPath = std::string(BF_CONTENT_DIR) + "/scene.json";
        s.dataDir = data.Path();
        s.seed = 1;
        s.screenSize = glm::vec2(window->FramebufferSize());
        ASSERT_TRUE(session.Start(s));
        SceneRenderer sceneRenderer;
        const glm::ivec2 size = window->FramebufferSize();
        auto frame = [&] {
            session.Step(1.0f / 60.0f);  // the game's own frame is not counted here
            return AllocationsOf([&] { renderer->Render(sceneRenderer.Describe(session.GetScene(), 1.0f / 60.0f), size); });
        };
        for (int n = 0; n < 30; ++n) {
            frame();
        }
            for (int n = 0; n < 60; ++n) {
            SCOPED_TRACE(n);
            ASSERT_EQ(frame(), 0u);
        }
    }
    Settings::Instance().OpenInMemory();
}

}  // namespace
}  // namespace bf
