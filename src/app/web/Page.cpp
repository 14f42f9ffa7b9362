/*
 * Carries the game's calls across to the page's JavaScript. The EM_JS functions receive C string
 * pointers or a heap array, decode them on the JavaScript side and touch the DOM, the console or
 * navigator; the Page methods wrap them in C++ types. The only state kept here is the count of
 * analytics records already handed over.
 */
#include "app/web/Page.h"

#include <emscripten.h>

#include "platform/input/Haptics.h"
#include "platform/sdk/SdkRecorder.h"

namespace bf {
namespace {

EM_JS(void, PageShowMessage, (const char* line), {
    document.getElementById('message').textContent = UTF8ToString(line);
});

EM_JS(void, PageSetMark, (const char* name, const char* value), {
    document.documentElement.dataset[UTF8ToString(name)] = UTF8ToString(value);
});

EM_JS(void, PageSetTimeMark, (const char* name), {
    document.documentElement.dataset[UTF8ToString(name)] = String(performance.now());
});

EM_JS(void, PagePublishAnalytics, (const char* line), {
    const text = UTF8ToString(line);
    console.log('analytics: ' + text);
    globalThis.bridgefront.analytics.push(JSON.parse(text));
});

EM_JS(int, PageCanVibrate, (), { return typeof navigator.vibrate === 'function' ? 1 : 0; });

// The pointer is a byte address but HEAP32 is indexed by 32-bit elements, hence the shift: address
// 4096 is element 1024.
EM_JS(void, PageVibrate, (const int32_t* pattern, int count), {
    const ms = Array.from(HEAP32.subarray(pattern >> 2, (pattern >> 2) + count));
    navigator.vibrate(ms);
});

size_t published = 0;

}  // namespace

std::string Page::Query()
{
    const char* text = emscripten_run_script_string("location.search");
    return text ? text : "";
}

void Page::ShowMessage(const std::string& line) { PageShowMessage(line.c_str()); }

void Page::SetMark(const char* name, const std::string& value) { PageSetMark(name, value.c_str()); }

void Page::SetTimeMark(const char* name) { PageSetTimeMark(name); }

void Page::ConnectVibration()
{
    if (!PageCanVibrate()) {
        Haptics::SetOutput({});
        return;
    }
    Haptics::SetOutput([](std::span<const int32_t> pattern) { PageVibrate(pattern.data(), int(pattern.size())); });
}

int Page::PublishAnalytics()
{
    const auto& calls = SdkRecorder::Calls();
    if (calls.size() < published) {
        published = 0;  // the record was cleared
    }
    // Taken before the loop, which moves published up to the record's size: 5 calls with 3
    // published give 2.
    const int count = int(calls.size() - published);
    for (; published < calls.size(); ++published) {
        PagePublishAnalytics(SdkRecorder::Line(calls[published]).c_str());
    }
    return count;
}

}  // namespace bf
