#include "app/FrameLoop.h"

#include <string>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "app/web/Page.h"
#include "app/web/Storage.h"
#include "platform/sdk/SdkRecorder.h"

namespace bf {
namespace {

// The run the page plays. It lives as long as the page does: the browser calls back into it after
// RunFrames has returned, and nothing outlives the page to need it freed.
FrameLoop* running = nullptr;
int64_t framesShown = 0;
std::string described;

void OneFrame(void*)
{
    if (!running->Frame()) {
        emscripten_cancel_main_loop();
        const int status = running->Finish();
        if (Page::PublishAnalytics() > 0) {
            PageStorage::Flush(SdkRecorder::kFileName);
        }
        Page::SetMark("runEnded", std::to_string(status));
        return;
    }
    if (++framesShown == 1) {
        // The clock of the first-frame budget, and what the tests wait for.
        Page::SetTimeMark("firstFrame");
    }
    if (Page::PublishAnalytics() > 0) {
        PageStorage::Flush(SdkRecorder::kFileName);
    }
}

// Hiding the page pauses the game at once: a hidden page gets no animation frames in which to notice.
EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*)
{
    running->SetHidden(event->hidden != 0);
    if (Page::PublishAnalytics() > 0) {
        PageStorage::Flush(SdkRecorder::kFileName);
    } else if (event->hidden) {
        PageStorage::Flush();  // whatever has changed, before the browser may put the page away
    }
    return EM_FALSE;
}

}  // namespace

int RunFrames(std::unique_ptr<FrameLoop> loop)
{
    running = loop.release();
    // These replace SDL's own handlers for the same events. A page that lost the keyboard focus (to
    // the address bar, the developer tools, a window beside it) is still in view and still played;
    // only hiding it pauses the game.
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibilityChange);
    // 0 frames a second: one frame per animation frame of the display, paused with the page.
    emscripten_set_main_loop_arg(OneFrame, nullptr, 0, EM_FALSE);
    return 0;
}

}  // namespace bf

// For the page's tests and tools: bridgefront.state() in Page.js reads this.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bf_page_state()
{
    using namespace bf;
    nlohmann::json state = running ? running->Describe() : nlohmann::json::object();
    state["frames"] = framesShown;
    described = state.dump();
    return described.c_str();
}
