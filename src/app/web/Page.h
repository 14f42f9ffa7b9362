#pragma once
#include <string>

namespace bf {

// The page around the game (web/index.html) as the game sees it: the query it was opened with, its
// one-line message, the marks on its root element that tests and the benchmark wait for, and the
// analytics records it shows.
class Page {
public:
    // location.search: "?level=3&autoplay", or "".
    static std::string Query();
    // The line under the canvas; "" hides it.
    static void ShowMessage(const std::string& line);
    // document.documentElement.dataset[name] = value.
    static void SetMark(const char* name, const std::string& value);
    // The same, with performance.now(): milliseconds since the navigation started.
    static void SetTimeMark(const char* name);
    // Hands the analytics records made since the last call to the page: one console line each, and
    // the parsed record appended to bridgefront.analytics for tests to read. Returns how many.
    static int PublishAnalytics();
    // Gives the game the device's vibration motor through navigator.vibrate, where the browser has
    // it (phones); elsewhere the game has none and its Vibration row stays hidden.
    static void ConnectVibration();
};

}  // namespace bf
