#include "app/SafeArea.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Reads the insets off a probe element whose padding is the page's safe area, in CSS pixels times the
// device pixel ratio (the canvas's framebuffer pixels). Left, bottom, right, top.
EM_JS(void, bf_query_safe_area, (float* out), {
    let probe = document.getElementById("bf-safe-area-probe");
    if (!probe) {
        probe = document.createElement("div");
        probe.id = "bf-safe-area-probe";
        probe.style.cssText = "position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;" +
            "padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left);";
        document.body.appendChild(probe);
    }
    const style = getComputedStyle(probe);
    const ratio = window.devicePixelRatio || 1;
    const px = (v) => (parseFloat(v) || 0) * ratio;
    HEAPF32[(out >> 2) + 0] = px(style.paddingLeft);
    HEAPF32[(out >> 2) + 1] = px(style.paddingBottom);
    HEAPF32[(out >> 2) + 2] = px(style.paddingRight);
    HEAPF32[(out >> 2) + 3] = px(style.paddingTop);
});
#endif

namespace bf {

glm::vec4 QuerySafeAreaInsets()
{
#ifdef __EMSCRIPTEN__
    float insets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bf_query_safe_area(insets);
    return {insets[0], insets[1], insets[2], insets[3]};
#else
    return glm::vec4(0.0f);
#endif
}

}  // namespace bf
