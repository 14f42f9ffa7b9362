#pragma once

#include <gtest/gtest.h>

#include "app/Window.h"
#include "app/render/GlRenderer.h"

namespace bf {

// One hidden window and renderer for a whole suite: opening a GL context is the slow part.
class HiddenRendererSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        window = new Window();
        WindowConfig config;
        config.hidden = true;
        config.vsync = false;
        config.size = {270, 480};
        const Result<void> opened = window->Open(config);
        ASSERT_TRUE(opened) << opened.ErrorText() << " (these tests need a display, e.g. Xvfb)";
        renderer = new GlRenderer();
        const Result<void> started = renderer->Init();
        ASSERT_TRUE(started) << started.ErrorText();
    }
    static void TearDownTestSuite()
    {
        delete renderer;
        delete window;
        renderer = nullptr;
        window = nullptr;
    }
    static inline Window* window = nullptr;
    static inline GlRenderer* renderer = nullptr;
};

}  // namespace bf
