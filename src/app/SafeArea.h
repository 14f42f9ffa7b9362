#pragma once
#include <glm/glm.hpp>

namespace bf {

// The framebuffer pixels at the screen's left, bottom, right and top edges that the device keeps for
// itself (a notch, rounded corners, the home bar), for Scene::safeAreaInsets. A desktop window has
// none; the browser reads the page's safe-area insets (CSS env(safe-area-inset-*), which a page with
// viewport-fit=cover reports) and scales them by the device pixel ratio.
glm::vec4 QuerySafeAreaInsets();

}  // namespace bf
