// What the page offers its tests and tools besides the game's picture: bridgefront.state() is the
// run as the game sees it (web/FrameLoop.cpp, app/WindowedRun.cpp); bridgefront.analytics (Storage.js)
// holds the analytics records made since the page loaded, in order (web/Page.cpp).
'use strict';

(function () {
  const bridgefront = globalThis.bridgefront = globalThis.bridgefront || {};
  bridgefront.analytics = [];
  bridgefront.state = function () {
    if (!runtimeInitialized) {
      return null;
    }
    return JSON.parse(UTF8ToString(Module['_bf_page_state']()));
  };
})();
